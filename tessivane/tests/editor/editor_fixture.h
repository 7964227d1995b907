#pragma once

#include "fake_backend.h"
#include "local_store_fixture.h"

#include <feature/editor/bloc/editor_bloc.h>
#include <model/sql/download_util.h>
#include <model/repository/local_template_repository.h>
#include <model/repository/resource_repository.h>

#include <fake_service/editor_samples.h>

#include <zuno_editor/editor/label_editor_config_controller.h>
#include <zuno_editor/public/data_source.h>

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

/// The editor's state machine as the editor page starts it: in an application-support folder,
/// a settings file and a local store of its own, against the fake web service with its sample
/// routes, over a canvas controller of a 50 x 30 mm label. Notices (the state machine's and the
/// downloads') and every emitted state are recorded.
class EditorFixture
{
public:
    EditorFixture();
    ~EditorFixture();
    EditorFixture(const EditorFixture &) = delete;
    EditorFixture &operator=(const EditorFixture &) = delete;

    tessivane::test::FakeBackend backend;
    LocalStoreFixture local;
    std::shared_ptr<tessivane::LocalStore> store;
    std::shared_ptr<tessivane::LocalTemplateRepository> localTemplates;
    std::shared_ptr<tessivane::ResourceRepository> resources;
    std::unique_ptr<zuno::editor::LabelEditorConfigController> controller;
    std::shared_ptr<tessivane::EditorBloc> bloc;

    QStringList warnings;
    QStringList errors;
    QStringList successes;
    /// The failure notices of template and font downloads.
    QStringList downloadFailures;
    /// Every state emitted since the start, oldest first.
    QList<tessivane::editor::EditorState> states;

    tessivane::fake::FakeService &service() { return backend.service(); }
    tessivane::fake::EditorSamples &samples() { return *tessivane::fake::EditorSamples::of(service()); }
    const tessivane::editor::EditorState &state() const { return bloc->state(); }
    QString url(const QString &path) { return service().url(path).toString(); }

    /// The sample user (id "5").
    static std::shared_ptr<const tessivane::ClientEntity> user();

    /// The page's start events: the record, a signed-in user when asked, the controller (its
    /// connection list read), and the opening of an existing design when asked.
    void start(const tessivane::TemplateData &design, bool signedIn = true, bool open = false);
    void add(tessivane::editor::EditorEvent event) { bloc->add(std::move(event)); }

    /// A record of a design in millimetres.
    static tessivane::TemplateData record(const QString &name,
                                          const QString &width = QStringLiteral("50"),
                                          const QString &height = QStringLiteral("30"));
    /// Adds a text element with `content` in `family` (the default family when empty) and gives
    /// its view.
    zuno::editor::ElementWidgetPtr addText(const QString &content, const QString &family = QString());
    /// Selects `view` alone and tells the state machine.
    void select(const QList<zuno::editor::ElementWidgetPtr> &views);
    /// Writes the label `build` makes on a new 50 x 30 mm controller to a plain template file
    /// in a folder of the test and gives its path.
    QString writeDesign(const std::function<void(zuno::editor::LabelEditorConfigController &)> &build,
                        const QStringList &canvasImages = {});
    /// Adds a text element with `content` in `family` to `controller`.
    static zuno::editor::ElementWidgetPtr addText(zuno::editor::LabelEditorConfigController &controller,
                                                 const QString &content,
                                                 const QString &family = QString());

    /// The loading texts emitted so far, from the first shown one, in order, each change once
    /// ("-" for the overlay closed).
    QStringList loadTexts() const;
    /// The last of them, or nothing when none was shown.
    QString lastLoadText() const { return loadTexts().value(loadTexts().size() - 1); }

    /// The files directly in an application folder ("template", "image", "font").
    static QStringList filesIn(const QString &folder);

private:
    QTemporaryDir m_data;
    QObject m_listener;
    tessivane::DownloadUtil::FailureNotice m_oldNotice;
};

/// A source of fixed text.
inline zuno::editor::DataSource plain(const QString &text)
{
    using namespace zuno::editor;
    return DataSource::initializeDataSource(TextDataSourceType::Normal, text);
}

/// The bytes of one of the system's DejaVu fonts ("DejaVuSerif.ttf").
inline QByteArray fontBytes(const QString &file)
{
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + file);
    return font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray();
}
