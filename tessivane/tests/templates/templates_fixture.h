#pragma once

#include "await_task.h"
#include "fake_backend.h"
#include "local_store_fixture.h"

#include <QFile>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

#include <fake_service/editor_samples.h>
#include <feature/create/create_bloc.h>
#include <feature/local/local_template_bloc.h>
#include <model/entity/client_entity.h>
#include <model/repository/local_template_repository.h>
#include <model/repository/resource_repository.h>
#include <util/string_util.h>

// The test files of this folder share these headers and `using namespace` lines (tessivane,
// tessivane::cloud_template, tessivane::create, tessivane::local, tessivane::share), so that they
// compile together. The namespaces a file may have nothing of are declared here.
namespace tessivane::cloud_template {}
namespace tessivane::share {}

/// The local templates' state machine in an application-support folder, a settings file and a
/// local store of its own, against the fake web service with its sample routes. Notices and
/// every emitted state are recorded.
class LocalTemplatesFixture
{
public:
    LocalTemplatesFixture()
    {
        if (!m_data.isValid()) {
            qFatal("no temporary folder");
        }
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        service().addSampleRoutes();
        backend.showFirstScreen(user()->token);
        store = local.openStore();
        localTemplates = std::make_shared<tessivane::LocalTemplateRepository>(store);
        resources = std::make_shared<tessivane::ResourceRepository>(backend.businessService());
        tessivane::LocalTemplateNotices notices{
            .warn = [this](const QString &text) { warnings << text; },
            .success = [this](const QString &text) { successes << text; },
        };
        bloc = tessivane::makeBloc<tessivane::LocalTemplateBloc>(localTemplates, resources, notices);
        bloc->listen(&m_listener,
                     [this](const tessivane::local::LocalTemplateState &,
                            const tessivane::local::LocalTemplateState &now) {
                         states.append(now);
                     });
    }
    ~LocalTemplatesFixture() { bloc->close(); }
    LocalTemplatesFixture(const LocalTemplatesFixture &) = delete;
    LocalTemplatesFixture &operator=(const LocalTemplatesFixture &) = delete;

    tessivane::test::FakeBackend backend;
    LocalStoreFixture local;
    std::shared_ptr<tessivane::LocalStore> store;
    std::shared_ptr<tessivane::LocalTemplateRepository> localTemplates;
    std::shared_ptr<tessivane::ResourceRepository> resources;
    std::shared_ptr<tessivane::LocalTemplateBloc> bloc;
    QStringList warnings;
    QStringList successes;
    QList<tessivane::local::LocalTemplateState> states;

    tessivane::fake::FakeService &service() { return backend.service(); }
    tessivane::fake::EditorSamples &samples()
    {
        return *tessivane::fake::EditorSamples::of(service());
    }
    const tessivane::local::LocalTemplateState &state() const { return bloc->state(); }
    void add(tessivane::local::LocalTemplateEvent event) { bloc->add(std::move(event)); }

    static std::shared_ptr<const tessivane::ClientEntity> user()
    {
        auto entity = std::make_shared<tessivane::ClientEntity>();
        entity->clientId = 5;
        entity->userId = QStringLiteral("5");
        entity->token = QStringLiteral("user-token-5f3a9c");
        entity->username = QStringLiteral("sample");
        return entity;
    }

    /// A label of `width` × `height` mm as plain template XML.
    static QByteArray plainTemplate(const QString &width = QStringLiteral("40"),
                                    const QString &height = QStringLiteral("30"))
    {
        return QStringLiteral(
                   "<KvqLable><FileInfo><Width>%1</Width><Height>%2</Height>"
                   "<Rows>1</Rows><Columns>1</Columns></FileInfo><ObjectList/></KvqLable>")
            .arg(width, height)
            .toUtf8();
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write a test file");
        }
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// Stores a record as the editor's local save leaves it: a preview picture and a template
    /// file (plain XML under an enciphered name unless `fileName` says otherwise, with
    /// `bytes`), changed at `updateTime`.
    tessivane::TemplateData addRecord(const QString &name,
                                      const QString &updateTime,
                                      qint64 localTemplateId,
                                      QByteArray bytes = plainTemplate(),
                                      bool encipheredName = true)
    {
        tessivane::TemplateData data;
        data.name = name;
        data.width = QStringLiteral("40.000");
        data.height = QStringLiteral("30.000");
        data.addTime = updateTime;
        data.updateTime = updateTime;
        data.localTemplateId = localTemplateId;
        data.localTemplatePath = tessivane::StringUtil::getTemplatePath(encipheredName);
        data.localImagePath = tessivane::StringUtil::getImagePath();
        writeFile(data.localTemplatePath, bytes);
        QImage preview(40, 30, QImage::Format_RGB32);
        preview.fill(Qt::white);
        preview.save(data.localImagePath, "PNG");
        data.id = tessivane::test::await(localTemplates->saveTemplateIfNotExist(data));
        return data;
    }

    QList<tessivane::TemplateData> records()
    {
        return tessivane::test::await(localTemplates->allLocalTemplate());
    }

    /// Loads and waits for the load to be shown.
    void reload()
    {
        const int loads = state().loadCount;
        add(tessivane::local::LocalTemplateEvent::getLocalTemplate());
        QTRY_VERIFY(state().loadCount > loads);
    }

private:
    QTemporaryDir m_data;
    QObject m_listener;
};
