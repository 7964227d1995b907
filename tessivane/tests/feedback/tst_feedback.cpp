// The feedback state machine against the fake web service, and its dialog and route page on
// screen: the input checks, the starting contact, the screenshots (pick, grant, upload, append,
// one at a time), the submission as the service receives it.

#include "../widget/widget_test_util.h"
#include "account_fixture.h"

#include <common/navigator.h>
#include <common/provider.h>
#include <fake_service/editor_samples.h>
#include <feature/app/app_bloc.h>
#include <feature/account/feedback/feedback_bloc.h>
#include <feature/account/feedback/feedback_page.h>
#include <generated/l10n.h>
#include <model/repository/resource_repository.h>
#include <router_holder.h>
#include <widget/overlay_dialog.h>
#include <widget/dialog_message.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <sys/stat.h>
#include <QTemporaryDir>
#include <QTest>

using namespace tessivane;
using namespace tessivane::test;
using fake::FakeReply;

namespace {

// Address prefix handed out by every queued grant; each screenshot's address is expected to be
// this prefix followed by its stored key.
const QString grantUrl = QStringLiteral("https://cdn.example.com/shots/");

// Builds a signed-in user from the fixture's first sample account, with userId the numeric id as
// text; the dialog and route tests compare the starting contact against this sample's phone.
std::shared_ptr<ClientEntity> sampleUser(AccountFixture &f)
{
    const fake::AccountSamples::User &sample = f.accounts().users().first();
    auto user = std::make_shared<ClientEntity>();
    user->clientId = sample.id;
    user->userId = QString::number(sample.id);
    user->username = sample.username;
    user->phone = sample.phone;
    user->email = sample.email;
    return user;
}

// The state machine gets the fixture's account repository, a resource repository over the fake
// business service, and the fixture's hooks, through which tests feed picked files via f.picks and
// read finished uploads from f.uploads.
std::shared_ptr<FeedbackBloc> makeFeedbackBloc(AccountFixture &f, std::shared_ptr<const ClientEntity> user)
{
    return makeBloc<FeedbackBloc>(std::move(user), f.repository,
                                  std::make_shared<ResourceRepository>(f.backend.businessService()), f.hooks());
}

// Queues one successful grant reply per expected grant request; each request consumes one reply.
// screenshots queues four: three for good uploads and one for the upload that is made to fail.
void queueGrants(AccountFixture &f, int count)
{
    for (int i = 0; i < count; ++i) {
        f.backend.service().queueReply(QStringLiteral("api/tem.app_shared/getToken"),
                                       FakeReply::envelope(200, "ok", QJsonObject{{"url", grantUrl}, {"data", "token"}}));
    }
}

/// Picks `file` and waits until its upload has ended.
void pickAndUpload(FeedbackBloc &bloc, AccountFixture &f, const QString &file)
{
    // The pick hook hands out queued paths in order, so the next selectImage gets this file.
    f.picks.append(file);
    // Counting requests first lets the wait below see this pick's own grant request rather than an
    // earlier one.
    const int before = int(f.backend.service().requests().size());
    bloc.add(FeedbackEvent::selectImage());
    // Waits first for the request and only then for loadMsg to clear; waiting on loadMsg alone
    // could pass before the upload had even set it.
    QTRY_VERIFY(f.backend.service().requests().size() > before);
    QTRY_VERIFY(!bloc.state().loadMsg.has_value());
}

/// A feedback dialog over a window of its own, on a state machine of the fixture's service.
struct DialogScreen
{
    // The bloc is provided on root and root is made the host window before the page is shown, so
    // the dialog opens over root with this state machine in its scope.
    DialogScreen(AccountFixture &f, std::shared_ptr<const ClientEntity> user)
    {
        root.resize(900, 640);
        bloc = makeFeedbackBloc(f, std::move(user));
        ProviderScope::attach(&root)->provideValue(bloc);
        root.show();
        OverlayDialog::setHostWindow(&root);
        // The page object is local; only its tag is kept, and the dialog's view is looked up
        // through OverlayDialog by that tag.
        FeedbackPage page(OverlayDialog::newTag());
        tag = page.tag();
        page.show(&root);
        view = OverlayDialog::view(tag);
    }
    // Closes every overlay and clears the host window so later tests do not open dialogs over a
    // destroyed root.
    ~DialogScreen()
    {
        widget_test::closeAllOverlays();
        OverlayDialog::setHostWindow(nullptr);
    }
    // Finds a widget in the dialog by object name, or null; dialog() relies on the null to see the
    // add tile removed.
    QWidget *find(const char *name) const { return view->findChild<QWidget *>(QString::fromLatin1(name)); }

    QWidget root;
    std::shared_ptr<FeedbackBloc> bloc;
    QString tag;
    QWidget *view = nullptr;
};

/// The screenshot row's title with `count` screenshots (the closing bracket is a full-width one).
QString shotsTitle(int count)
{
    // For example shotsTitle(2) is "Screenshot of the problem(2/3" followed by U+FF09.
    return QStringLiteral("Screenshot of the problem(%1/3").arg(count) + QChar(0xFF09);
}

/// The message of the open tip dialog, or "" when none is open.
QString tipText()
{
    // Scans every open overlay for the one named "tip_dialog"; tests call this after clicks to see
    // which tip, if any, is showing.
    for (const QString &tag : OverlayDialog::openTags()) {
        QWidget *view = OverlayDialog::view(tag);
        if (view->objectName() == QStringLiteral("tip_dialog")) {
            return view->findChild<DialogMessage *>()->text();
        }
    }
    return {};
}

} // namespace

// Tests the feedback state machine against the fixture's fake service, then its dialog and route
// page on screen.
class FeedbackTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    /// A small picture file of this test.
    QString picture(const QString &name, QColor color = Qt::darkCyan)
    {
        // An 80×50 picture in one color, saved in the test's temporary folder; QImage picks the
        // format from the suffix, so "two.jpg" is a JPEG and its key ends in ".jpg".
        QImage image(80, 50, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

private Q_SLOTS:
    // English strings are loaded so the tip texts compared below match, and animations are off so
    // dialogs open and close without delay.
    void initTestCase()
    {
        S::load(intl::Locale(QStringLiteral("en")));
        Navigator::setAnimationsEnabled(false);
    }

    // The checks run in order, each failure a tip with its text and no request; exactly five
    // units pass, blanks included; a contact is needed.
    void checks_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("tip");
        QTest::newRow("empty") << "" << "13800000000"
                               << "Please describe the problem you encountered in detail, and we will solve it as soon as possible!";
        QTest::newRow("4 units") << "abcd" << "13800000000" << "Enter at least 5 characters";
        // " a b " is five code units counting blanks; the empty tip means this row must pass and
        // send a request.
        QTest::newRow("5 with blanks") << " a b " << "13800000000" << "";
        QTest::newRow("empty contact") << "Labels print too light" << "" << "Please enter your contact information";
    }
    void checks()
    {
        QFETCH(QString, content);
        QFETCH(QString, contact);
        QFETCH(QString, tip);
        AccountFixture f;
        auto bloc = makeFeedbackBloc(f, sampleUser(f));
        bloc->add(FeedbackEvent::inputContent(content));
        bloc->add(FeedbackEvent::inputContact(contact));
        bloc->add(FeedbackEvent::submit());
        // A failing check sets errorMsg at once on submit; the short wait then gives a stray
        // request time to arrive, so an empty call list means none was sent.
        if (!tip.isEmpty()) {
            QCOMPARE(bloc->state().errorMsg, std::optional(tip));
            QTest::qWait(100);
            QVERIFY(f.calls("newFeedback").isEmpty());
            return;
        }
        // A passing submission sends exactly one newFeedback whose content is untrimmed, blanks
        // included.
        QTRY_COMPARE(f.calls("newFeedback").size(), 1);
        QCOMPARE(f.calls("newFeedback").first().json.value("feedbackContent").toString(), content);
    }

    // The contact starts as the phone number, else the e-mail address, else empty; an opening
    // for a user without either keeps what was typed.
    void startingContact_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("contact");
        QTest::newRow("phone") << "13800000000" << "a@example.com" << "13800000000";
        QTest::newRow("e-mail only") << "" << "a@example.com" << "a@example.com";
        QTest::newRow("neither") << "" << "" << "";
    }
    void startingContact()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, contact);
        AccountFixture f;
        auto user = sampleUser(f);
        user->phone = phone;
        user->email = email;
        auto bloc = makeFeedbackBloc(f, user);
        // The bloc reads the user at construction: phone first, then e-mail, else empty.
        QCOMPARE(bloc->state().contact, contact);
        bloc->add(FeedbackEvent::inputContact("typed"));
        // stateInit starts the form over; a non-empty starting contact replaces "typed", while an
        // empty one leaves "typed" in place.
        bloc->add(FeedbackEvent::stateInit());
        QCOMPARE(bloc->state().contact, contact.isEmpty() ? QStringLiteral("typed") : contact);
    }

    // Three screenshots, one upload each under "image_<ms>_<6 digits>.<ext>", each address the
    // grant's prefix and the stored key; a fourth pick is not offered; a failed upload says so
    // and keeps the ones before.
    void screenshots()
    {
        AccountFixture f;
        auto bloc = makeFeedbackBloc(f, sampleUser(f));
        queueGrants(f, 4);
        // Taken before the picks, so the millisecond part of each key must be no earlier than
        // this.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        pickAndUpload(*bloc, f, picture("one.png"));
        pickAndUpload(*bloc, f, picture("two.jpg"));
        pickAndUpload(*bloc, f, picture("three.png"));
        QCOMPARE(bloc->state().imageList.size(), 3);
        const QRegularExpression keyForm(QStringLiteral("^image_(\\d+)_(\\d{6})\\.(png|jpg)$"));
        for (int i = 0; i < 3; ++i) {
            // f.uploads holds one entry per upload in pick order, so entry i matches imageList
            // entry i.
            const auto match = keyForm.match(f.uploads.at(i).key);
            QVERIFY2(match.hasMatch(), qPrintable(f.uploads.at(i).key));
            QVERIFY(match.captured(1).toLongLong() >= before);
            QCOMPARE(bloc->state().imageList.at(i).url, grantUrl + f.uploads.at(i).key);
            QCOMPARE(bloc->state().imageList.at(i).file, f.uploads.at(i).file);
        }
        QVERIFY(f.uploads.at(1).key.endsWith(".jpg"));
        // qiNiuToken is empty again once the uploads have ended.
        QCOMPARE(bloc->state().qiNiuToken, std::nullopt);

        // With three screenshots selectImage does not call the pick hook, so the fourth path stays
        // queued and f.picks still holds one entry.
        f.picks.append(picture("four.png"));
        bloc->add(FeedbackEvent::selectImage());
        QCOMPARE(f.picks.size(), 1);

        // Deleting index 1 frees a place; the next pick takes the queued fourth path and the
        // fourth grant, then fails at upload, leaving two screenshots and no load message.
        bloc->add(FeedbackEvent::deleteImage(1));
        QCOMPARE(bloc->state().imageList.size(), 2);
        f.failUploads = true;
        bloc->add(FeedbackEvent::selectImage());
        QTRY_COMPARE(bloc->state().errorMsg, std::optional<QString>("Upload failed"));
        QCOMPARE(bloc->state().imageList.size(), 2);
        QCOMPARE(bloc->state().loadMsg, std::nullopt);
    }

    // The application's own upload: the service's grant, the object storage client against the
    // fake store, the screenshot stored whole and its address the grant's address and the key.
    void screenshotThroughTheStore()
    {
        AccountFixture f;
        // A copy of the hooks with putObject cleared, so the upload goes through the application's
        // own storage client into the fake store.
        AccountHooks hooks = f.hooks();
        hooks.putObject = nullptr;
        auto bloc = makeBloc<FeedbackBloc>(sampleUser(f), f.repository,
                                           std::make_shared<ResourceRepository>(f.backend.businessService()), hooks);
        fake::EditorSamples &store = *fake::EditorSamples::of(f.backend.service());
        // Keys before the pick; what is new afterwards must be exactly the one object this upload
        // stored.
        const QStringList before = store.objects.keys();
        const QString file = picture("stored.png");
        f.picks.append(file);
        bloc->add(FeedbackEvent::selectImage());
        QTRY_COMPARE(bloc->state().imageList.size(), 1);
        QCOMPARE(bloc->state().errorMsg, std::nullopt);
        QStringList added = store.objects.keys();
        for (const QString &key : before) {
            added.removeOne(key);
        }
        QCOMPARE(added.size(), 1);
        const QString key = added.first();
        QVERIFY2(QRegularExpression(QStringLiteral("^image_\\d+_\\d{6}\\.png$")).match(key).hasMatch(), qPrintable(key));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The stored object must hold the file's bytes unchanged.
        QCOMPARE(store.objects.value(key), in.readAll());
        QCOMPARE(bloc->state().imageList.first().url, store.objectUrl(key));
        // loadMsg may clear only after imageList fills, so it is waited for.
        QTRY_COMPARE(bloc->state().loadMsg, std::nullopt);
    }

    // A refused grant shows the service's text; a cancelled pick asks for nothing.
    void grantRefused()
    {
        AccountFixture f;
        auto bloc = makeFeedbackBloc(f, sampleUser(f));
        // Nothing is queued in f.picks, so the pick comes back cancelled; after the wait the
        // service must have received no request at all.
        bloc->add(FeedbackEvent::selectImage());
        QTest::qWait(50);
        QVERIFY(f.backend.service().requests().isEmpty());
        // A 400 reply to the grant request; its message becomes errorMsg and no upload is made.
        f.backend.service().queueReply(QStringLiteral("api/tem.app_shared/getToken"), FakeReply::envelope(400, "No grant"));
        f.picks.append(picture("one.png"));
        bloc->add(FeedbackEvent::selectImage());
        QTRY_COMPARE(bloc->state().errorMsg, std::optional<QString>("No grant"));
        QVERIFY(f.uploads.isEmpty());
    }

    // A pipe or a folder picked as a screenshot is refused at once with its text, before any
    // grant is asked for: opening a pipe to upload it would hold the window until something
    // writes into it.
    void specialFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        // The third row is a symbolic link whose target is a character device, so the picked path
        // is not a regular file either.
        QTest::newRow("link to a device") << "device";
    }
    void specialFilesAreRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        if (kind == QLatin1String("pipe")) {
            // Creates a named pipe with owner-only rights at the picked path; mkfifo must return 0
            // or the row fails.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        AccountFixture f;
        auto bloc = makeFeedbackBloc(f, sampleUser(f));
        f.picks.append(path);
        bloc->add(FeedbackEvent::selectImage());
        // The refusal uses the localized not-a-file text; the wait after it shows no grant request
        // follows.
        QTRY_COMPARE(bloc->state().errorMsg, std::optional<QString>(S::current().pdf_not_a_file()));
        QTest::qWait(50);
        QVERIFY(f.backend.service().requests().isEmpty());
        QVERIFY(f.uploads.isEmpty());
        QVERIFY(bloc->state().imageList.isEmpty());
    }

    // What "newFeedback" carries and with which JSON types.
    void submission_data()
    {
        QTest::addColumn<int>("shots");
        QTest::addColumn<bool>("suggestion");
        QTest::newRow("no screenshots, abnormality") << 0 << false;
        QTest::newRow("two screenshots, suggestion") << 2 << true;
    }
    void submission()
    {
        QFETCH(int, shots);
        QFETCH(bool, suggestion);
        AccountFixture f;
        auto user = sampleUser(f);
        auto bloc = makeFeedbackBloc(f, user);
        // One grant per screenshot; the first row queues none and uploads nothing.
        queueGrants(f, shots);
        for (int i = 0; i < shots; ++i) {
            pickAndUpload(*bloc, f, picture(QStringLiteral("shot%1.png").arg(i)));
        }
        if (suggestion) {
            bloc->add(FeedbackEvent::selectFeedbackType(FeedbackType::ProductSuggestion));
        }
        bloc->add(FeedbackEvent::inputContent("The barcode prints too light"));
        bloc->add(FeedbackEvent::inputContact("me@example.com"));
        bloc->add(FeedbackEvent::submit());
        // Submit sets "Processing" synchronously, before the service has answered.
        QCOMPARE(bloc->state().loadMsg, std::optional<QString>("Processing"));
        // isShowDialog turning false marks the submission as answered.
        QTRY_VERIFY(!bloc->state().isShowDialog);
        const QJsonObject sent = f.calls("newFeedback").first().json;
        // contacts carries the username, while the typed contact goes into contactsPhone even
        // though it is an e-mail address.
        QCOMPARE(sent.value("contacts").toString(), user->username);
        QCOMPARE(sent.value("contactsPhone").toString(), QStringLiteral("me@example.com"));
        QCOMPARE(sent.value("feedbackContent").toString(), QStringLiteral("The barcode prints too light"));
        QStringList urls;
        for (const UploadImageModel &image : bloc->state().imageList) {
            urls.append(image.url);
        }
        // The addresses joined by commas in list order; with no screenshots this is an empty
        // string, still sent as a string.
        QCOMPARE(sent.value("feedbackImg").toString(), urls.join(","));
        QVERIFY(sent.value("feedbackImg").isString());
        QVERIFY(sent.value("feedbackTime").isDouble());
        // Seconds since the epoch, within a minute of now.
        QVERIFY(std::abs(sent.value("feedbackTime").toInteger() - QDateTime::currentSecsSinceEpoch()) < 60);
        QVERIFY(sent.value("feedbackType").isDouble());
        // ProductSuggestion is sent as 0 and the default abnormality type as 1.
        QCOMPARE(sent.value("feedbackType").toInt(), suggestion ? 0 : 1);
        QVERIFY(sent.value("productType").isDouble());
        QCOMPARE(sent.value("productType").toInt(), 7);
        QCOMPARE(sent.value("requestType").toString(), QStringLiteral("Operation"));
        QCOMPARE(sent.value("userId").toString(), user->userId);
        QCOMPARE(f.notices, QStringList{"plain: Submit successfully"});
        QCOMPARE(bloc->state().loadMsg, std::nullopt);
    }

    // The description keeps at most 150 code units and never half a character.
    void descriptionLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("150") << QString(150, u'a') << 150;
        QTest::newRow("151") << QString(151, u'a') << 150;
        // 149 units plus a two-unit pair is 151; cutting at 150 would split the pair, so only the
        // 149 letters are kept.
        QTest::newRow("pair across the limit") << QString(149, u'a') + QStringLiteral("\U0001F600") << 149;
        // 148 units plus the pair ends at 150, so the cut falls after the pair and drops only the
        // "b".
        QTest::newRow("pair inside the limit") << QString(148, u'a') + QStringLiteral("\U0001F600") + "b" << 150;
    }
    void descriptionLimit()
    {
        QFETCH(QString, typed);
        QFETCH(int, kept);
        QCOMPARE(FeedbackBloc::limitedContent(typed), typed.left(kept));
    }

    // The dialog: the add tile goes at three screenshots and comes back after a delete; typing
    // stops at the counter's limit; the same check failing twice shows its tip twice; a
    // submission closes the dialog.
    void dialog()
    {
        AccountFixture f;
        DialogScreen screen(f, sampleUser(f));
        QVERIFY(screen.view);
        // The dialog's contact starts as the sample user's phone.
        auto *contact = screen.find("contact")->findChild<QLineEdit *>();
        QCOMPARE(contact->text(), QStringLiteral("13800000000"));
        auto *title = qobject_cast<QLabel *>(screen.find("screenshot_title"));
        QCOMPARE(title->text(), shotsTitle(0));

        queueGrants(f, 3);
        for (int i = 0; i < 3; ++i) {
            // Each round waits for the add tile to be visible again, as the row is rebuilt after
            // each state change.
            QTRY_VERIFY(screen.find("add_image") && screen.find("add_image")->isVisible());
            f.picks.append(picture(QStringLiteral("s%1.png").arg(i)));
            widget_test::click(screen.find("add_image"));
            QTRY_COMPARE(screen.bloc->state().imageList.size(), i + 1);
            QTRY_VERIFY(!screen.bloc->state().loadMsg);
        }
        QTRY_COMPARE(title->text(), shotsTitle(3));
        // At three screenshots the add tile is removed, not hidden, so find returns null.
        QTRY_VERIFY(screen.find("add_image") == nullptr);
        // Deletes the second screenshot through its own delete button.
        widget_test::click(screen.find("image_1")->findChild<QWidget *>("delete_image"));
        QTRY_COMPARE(screen.bloc->state().imageList.size(), 2);
        QTRY_VERIFY(screen.find("add_image") != nullptr);
        QCOMPARE(title->text(), shotsTitle(2));

        auto *description = screen.find("description")->findChild<QPlainTextEdit *>();
        description->setFocus();
        // Typing 160 characters keeps 150 in the editor and in the state, and the counter shows
        // the limit.
        QTest::keyClicks(description, QString(160, u'x'));
        QCOMPARE(description->toPlainText().size(), 150);
        QCOMPARE(screen.bloc->state().content.size(), 150);
        QCOMPARE(qobject_cast<QLabel *>(screen.find("counter"))->text(), QStringLiteral("150/150"));

        // Both fields are cleared so the checks fail in order, with "abcd" failing the length
        // check first.
        description->clear();
        contact->clear();
        QTest::keyClicks(description, "abcd");
        // The same failing check twice: each round the tip must appear and be dismissed through
        // its "operation" button, so a repeated error is shown again.
        for (int round = 0; round < 2; ++round) {
            widget_test::click(screen.find("submit"));
            QTRY_COMPARE(tipText(), QStringLiteral("Enter at least 5 characters"));
            widget_test::click(widget_test::topView()->findChild<QWidget *>("operation"));
            QTRY_COMPARE(tipText(), QString());
        }
        // One more letter makes five units, so the next failure is the empty contact.
        QTest::keyClicks(description, "e");
        widget_test::click(screen.find("submit"));
        QTRY_COMPARE(tipText(), QStringLiteral("Please enter your contact information"));
        widget_test::click(widget_test::topView()->findChild<QWidget *>("operation"));
        QTest::keyClicks(contact, "me@example.com");
        widget_test::click(screen.find("submit"));
        QTRY_VERIFY(!OverlayDialog::isShowing(screen.tag));
        QCOMPARE(f.calls("newFeedback").size(), 1);
        // Two screenshots remained after the delete, so feedbackImg holds exactly one comma.
        QCOMPARE(f.calls("newFeedback").first().json.value("feedbackImg").toString().count(','), 1);

        // Opened again: the form starts over.
        FeedbackPage again(OverlayDialog::newTag());
        // A new page on the same root shares the bloc, whose state was reset after the submission:
        // empty description, the phone as contact and no screenshots.
        again.show(&screen.root);
        QWidget *view = OverlayDialog::view(again.tag());
        QCOMPARE(view->findChild<QWidget *>("description")->findChild<QPlainTextEdit *>()->toPlainText(), QString());
        QCOMPARE(view->findChild<QWidget *>("contact")->findChild<QLineEdit *>()->text(), QStringLiteral("13800000000"));
        QVERIFY(view->findChild<QWidget *>("image_0") == nullptr);
        QCOMPARE(screen.bloc->state().imageList.size(), 0);
    }

    // "/feedBackPage" is a page of its own for a signed-in user and refused for nobody.
    void route_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("nobody") << false;
    }
    void route()
    {
        QFETCH(bool, signedIn);
        AccountFixture f;
        QWidget root;
        auto *scope = ProviderScope::attach(&root);
        scope->provideValue(f.repository);
        scope->provideValue(std::make_shared<ResourceRepository>(f.backend.businessService()));
        // A null user stands for nobody signed in.
        std::shared_ptr<const ClientEntity> user = signedIn ? sampleUser(f) : nullptr;
        // AppBloc is provided lazily; loginStatusChange then sets the user that route generation
        // checks.
        scope->provide<AppBloc>([] { return makeBloc<AppBloc>(std::nullopt, std::nullopt, PackageInfo{}); });
        read<AppBloc>(&root).add(app::AppEvent::loginStatusChange(user));
        if (!signedIn) {
            // Without a signed-in user, generating the route throws RouteException.
            QVERIFY_THROWS_EXCEPTION(RouteException,
                                     RouterHolder::generateRoutes("/feedBackPage", {}, QDateTime::currentDateTime(), &root));
            return;
        }
        std::unique_ptr<PageRoute> route(RouterHolder::generateRoutes("/feedBackPage", {}, QDateTime::currentDateTime(), &root));
        QVERIFY(route);
        QVERIFY(qobject_cast<FeedbackRoutePage *>(route->page()));
        // The page builds its form once it is on screen.
        root.show();
        route->show();
        // The form exists only once the page is shown, so it is waited for.
        QTRY_VERIFY(route->findChild<QWidget *>("feedback_form"));
        // The route page provides its own feedback state machine, which starts with the phone as
        // contact.
        QCOMPARE(read<FeedbackBloc>(route->page()).state().contact, QStringLiteral("13800000000"));
    }
};

QTEST_MAIN(FeedbackTest)
#include "tst_feedback.moc"
