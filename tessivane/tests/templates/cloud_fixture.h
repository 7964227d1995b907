/*
 * Extends the local-templates fixture with the cloud template manager's and the shared library's
 * state machines. Both are built on the base fixture's resource repository, so they talk to the
 * same fake service and sample routes. Warnings and successes go into the lists inherited from the
 * base; plain notices and every emitted cloud state go into lists of this class. For the fixture's
 * lifetime the FileUtils pickers are lambdas that answer with `picked` and `savePath` and record
 * each save dialog's title and suggested name. The destructor takes the lambdas away again before
 * it closes both state machines.
 */
#pragma once

#include "templates_fixture.h"

#include <feature/cloud/template/cloud_template_main_bloc.h>
#include <feature/share/share_bloc.h>
#include <util/file_utils.h>

/// The cloud template manager's and the shared library's state machines against the fake web
/// service with its sample routes (in the application-support folder of `LocalTemplatesFixture`),
/// with the notices and the file dialogs answered by the test.
class CloudFixture : public LocalTemplatesFixture
{
public:
    CloudFixture()
    {
        // Warnings and successes land in the base fixture's lists, so one list holds the notices
        // of both the local and the cloud state machine.
        tessivane::CloudTemplateNotices notices{
            .warn = [this](const QString &text) { warnings << text; },
            .success = [this](const QString &text) { successes << text; },
            .plain = [this](const QString &text) { plainNotices << text; },
        };
        cloud = tessivane::makeBloc<tessivane::CloudTemplateMainBloc>(resources, notices);
        // m_cloudListener is the listening object. Only the state after each change is appended,
        // so cloudStates.size() counts emissions and tests can wait for it to grow.
        cloud->listen(&m_cloudListener,
                      [this](const tessivane::cloud_template::CloudTemplateMainState &,
                             const tessivane::cloud_template::CloudTemplateMainState &now) {
                          cloudStates.append(now);
                      });
        // The shared library's success notices join the same `successes` list as the cloud ones.
        share = tessivane::makeBloc<tessivane::ShareBloc>(resources, [this](const QString &text) {
            successes << text;
        });
        // The open dialog answers with `picked` as it stands at the time of the call, so a test
        // may set it after construction. The tests leave it unset to stand for a cancelled dialog.
        tessivane::FileUtils::setPicker(
            [this](const QString &, const QStringList &) { return picked; });
        // The title and the suggested name are recorded before the answer is given, so a test can
        // check both even when it cancels.
        tessivane::FileUtils::setSavePicker([this](const QString &title, const QString &name) {
            saveTitles << title;
            suggestedNames << name;
            return savePath;
        });
    }
    // The hooks capture `this`, so they are reset before the fixture goes and later tests never
    // reach them.
    ~CloudFixture()
    {
        tessivane::FileUtils::setPicker({});
        tessivane::FileUtils::setSavePicker({});
        cloud->close();
        share->close();
    }

    std::shared_ptr<tessivane::CloudTemplateMainBloc> cloud;
    std::shared_ptr<tessivane::ShareBloc> share;
    QList<tessivane::cloud_template::CloudTemplateMainState> cloudStates;
    QStringList plainNotices;
    /// What the open dialog answers, and what the save dialog answers.
    std::optional<QString> picked;
    std::optional<QString> savePath;
    QStringList saveTitles;
    QStringList suggestedNames;

    const tessivane::cloud_template::CloudTemplateMainState &cloudState() const
    {
        return cloud->state();
    }
    void send(tessivane::cloud_template::CloudTemplateMainEvent event)
    {
        cloud->add(std::move(event));
    }
    // `operation` is only the last part of the route, as in calls("addUserClass").
    QList<tessivane::fake::RecordedRequest> calls(const QString &operation)
    {
        return service().requestsTo(QStringLiteral("api/tem.app_public/") + operation);
    }

private:
    QObject m_cloudListener;
};
