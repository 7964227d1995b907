/*
 * Starts the editor's state machine the way the editor page does, over a temporary data folder, a
 * local store and the fake backend, and records every state and notice it emits. The constructor
 * wires the canvas controller's selection callback into the state machine, then listens for its
 * states and swaps in a download failure notice. The destructor closes the state machine before
 * dropping the controller and puts the old notice back. `start` sends the page's events in order
 * and waits on the state between them; the other helpers build records, text elements and template
 * files, and read back load texts and folder contents.
 */
#include "editor_fixture.h"

#include "await_task.h"

#include <model/entity/client_entity.h>
#include <util/dir_holder.h>
#include <model/data/singleton.h>

#include <zuno_editor/element/text/text_element_controller.h>
#include <zuno_editor/file/file_read_write_utils.h>
#include <zuno_editor/utils/timer_utils.h>

#include <QDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::editor;
using namespace zuno::editor;

namespace {

// Every label made here is 50 × 30 mm; `canvasImages` goes unchanged into the config's image list.
LabelEditorConfigPtr label(const QStringList &canvasImages = {})
{
    auto config = std::make_shared<LabelEditorConfig>();
    config->width = 50;
    config->height = 30;
    config->canvasImageUrlList = canvasImages;
    return config;
}

} // namespace

EditorFixture::EditorFixture()
{
    if (!m_data.isValid()) {
        qFatal("no temporary folder");
    }
    // The application's folders (templates, pictures, fonts) live in this test's folder.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    // The font list is process-wide, so it is cleared here and again in the destructor to keep one
    // fixture's fonts out of the next.
    Singleton::instance().fontList.clear();
    service().addSampleRoutes();
    backend.showFirstScreen(user()->token);
    store = local.openStore();
    localTemplates = std::make_shared<LocalTemplateRepository>(store);
    resources = std::make_shared<ResourceRepository>(backend.businessService());
    // As the editor page does: the canvas tells the state machine its selection.
    controller = std::make_unique<LabelEditorConfigController>(
        label(), nullptr, [this](const QList<ElementWidgetPtr> &selection) {
            // The controller is built before the state machine, so a selection made before `bloc`
            // is set is dropped instead of reaching a null pointer.
            if (bloc) {
                bloc->add(editor::SelectElementChangeEvent{selection});
            }
        });
    EditorNotices notices{
        .warn = [this](const QString &text) { warnings << text; },
        .error = [this](const QString &text) { errors << text; },
        .success = [this](const QString &text) { successes << text; },
    };
    bloc = makeBloc<EditorBloc>(localTemplates, resources, notices);
    // Only the new state is kept; the previous one is ignored.
    bloc->listen(&m_listener, [this](const editor::EditorState &, const editor::EditorState &now) {
        states.append(now);
    });
    // The replaced notice is kept so the destructor can restore it.
    m_oldNotice = DownloadUtil::setFailureNotice([this](const QString &text) { downloadFailures << text; });
}

EditorFixture::~EditorFixture()
{
    // The state holds `controller.get()` as a raw pointer, so the state machine is closed before
    // the controller it points at is freed.
    bloc->close();
    controller.reset();
    DownloadUtil::setFailureNotice(m_oldNotice);
    Singleton::instance().fontList.clear();
    TimerUtils::instance().cancelTimer();
}

std::shared_ptr<const ClientEntity> EditorFixture::user()
{
    auto entity = std::make_shared<ClientEntity>();
    entity->clientId = 5;
    entity->userId = QStringLiteral("5");
    entity->token = QStringLiteral("user-token-5f3a9c");
    entity->username = QStringLiteral("sample");
    return entity;
}

void EditorFixture::start(const TemplateData &design, bool signedIn, bool open)
{
    add(editor::EditorGetFontEvent{});
    if (signedIn) {
        // The template folders are loaded for the user: wait until the overlay closes again.
        add(editor::ClientEntityChangeEvent{user()});
        // The font list's reply may close the shared overlay first: wait for the folders.
        QTRY_COMPARE(state().templateFolderList.size(), samples().folders.size());
        QTRY_VERIFY(!state().loadMsg);
    }
    add(editor::EditorTemplateDataChangeEvent{design});
    add(editor::EditorConfigControllerEvent{controller.get()});
    QTRY_VERIFY(state().editorConfigController == controller.get());
    // The font list has come (or failed).
    QTRY_VERIFY(!state().loadMsg);
    if (open) {
        add(editor::EditorTemplateDataEvent{design});
    }
}

TemplateData EditorFixture::record(const QString &name, const QString &width, const QString &height)
{
    TemplateData data;
    data.name = name;
    data.width = width;
    data.height = height;
    return data;
}

ElementWidgetPtr EditorFixture::addText(LabelEditorConfigController &c, const QString &content,
                                        const QString &family)
{
    c.addTextElement();
    const ElementWidgetPtr view = c.getElementList().last();
    // The reference `dynamic_cast` throws `std::bad_cast` if the last element's controller is not
    // a text controller.
    auto &text = dynamic_cast<TextElementController &>(view->controller());
    text.updateContent(content);
    // An empty family leaves the element in the controller's default family.
    if (!family.isEmpty()) {
        text.updateFontFamily(family);
    }
    return view;
}

ElementWidgetPtr EditorFixture::addText(const QString &content, const QString &family)
{
    return addText(*controller, content, family);
}

void EditorFixture::select(const QList<ElementWidgetPtr> &views)
{
    // The old selection is cleared first so only `views` stay selected. The event then carries the
    // controller's own list, not `views`, so the state gets what the canvas actually selected.
    controller->cancelSelectAllElement();
    for (const ElementWidgetPtr &view : views) {
        controller->hotKeySelectElement(view);
    }
    add(editor::SelectElementChangeEvent{controller->selectElementList()});
}

QString EditorFixture::writeDesign(const std::function<void(LabelEditorConfigController &)> &build,
                                   const QStringList &canvasImages)
{
    // A separate controller with no selection callback, so building the design never reaches the
    // fixture's state machine.
    LabelEditorConfigController design(label(canvasImages), nullptr, nullptr);
    build(design);
    QDir().mkpath(m_data.filePath(QStringLiteral("designs")));
    // The counter is static and shared by every fixture in the process, so each call gets a new
    // name (design_1, design_2, …) even across fixtures.
    static int written = 0;
    const QString path = m_data.filePath(QStringLiteral("designs/design_%1.tkvq").arg(++written));
    QString reason;
    const QString file = FileReadWriteUtils::saveTemplateFile(design, path, &reason);
    // On failure the saved path is empty and `reason` says why; the empty path is still returned.
    if (file.isEmpty()) {
        qWarning("cannot write the design: %s", qPrintable(reason));
    }
    return file;
}

QStringList EditorFixture::loadTexts() const
{
    QStringList texts;
    for (const editor::EditorState &s : states) {
        // No message maps to "-". Leading "-" states are skipped and repeats are dropped: none,
        // "Loading", "Loading", none gives ["Loading", "-"].
        const QString text = s.loadMsg.value_or(QStringLiteral("-"));
        if (texts.isEmpty() ? text != u"-" : texts.last() != text) {
            texts << text;
        }
    }
    return texts;
}

QStringList EditorFixture::filesIn(const QString &folder)
{
    // Any name other than "template" or "image" selects the font folder.
    const QString path = folder == u"template" ? DirHolder::getTemplateDic()
                         : folder == u"image"  ? DirHolder::getTemplateImageDic()
                                               : DirHolder::getTemplateFontDir();
    // Only files are listed, hidden ones included, sorted by name; subfolders are left out.
    return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
