#include "feature/app/app_bloc.h"
#include "model/entity/client_entity.h"

#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace tessivane;


class AppBlocTest : public QObject
{
    Q_OBJECT

    static std::shared_ptr<AppBloc> make(AppBloc::LocaleSaver saver = {})
    {
        return makeBloc<AppBloc>(std::nullopt, std::nullopt, PackageInfo{}, std::move(saver));
    }

private Q_SLOTS:
    void cleanup() { ColorThemeExt::setPlatformDarkOverride(std::nullopt); }

    void loginChangesClearTheExpiredFlag()
    {
        auto bloc = make();
        auto user = std::make_shared<const ClientEntity>();
        bloc->add(app::LoginExpiresEvent{});
        QVERIFY(bloc->state().showLoginExpires);
        bloc->add(app::AppEvent::loginStatusChange(user));
        QCOMPARE(bloc->state().currentUser, user);
        QVERIFY(!bloc->state().showLoginExpires);
        bloc->add(app::AppEvent::loginStatusChange(nullptr));
        QVERIFY(!bloc->state().currentUser);
    }

    void everyStateCarriesANewPalette()
    {
        auto bloc = make();
        auto first = bloc->state().colorPalette;
        bloc->add(app::LoginExpiresEvent{});
        QVERIFY(bloc->state().colorPalette != first);
    }

    void paletteFollowsThemeOrPlatform_data()
    {
        QTest::addColumn<std::optional<ColorTheme>>("theme");
        QTest::addColumn<bool>("platformDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("none, light platform") << std::optional<ColorTheme>() << false << false;
        QTest::newRow("none, dark platform") << std::optional<ColorTheme>() << true << true;
        QTest::newRow("light on dark platform") << std::optional(ColorTheme::Light) << true << false;
        QTest::newRow("dark on light platform") << std::optional(ColorTheme::Dark) << false << true;
    }
    void paletteFollowsThemeOrPlatform()
    {
        QFETCH(std::optional<ColorTheme>, theme);
        QFETCH(bool, platformDark);
        QFETCH(bool, dark);
        ColorThemeExt::setPlatformDarkOverride(platformDark);
        auto bloc = makeBloc<AppBloc>(theme, std::nullopt, PackageInfo{});
        QCOMPARE(bloc->state().colorPalette->isDark(), dark);
    }

    void brightnessChangeMakesThePaletteAgain()
    {
        ColorThemeExt::setPlatformDarkOverride(false);
        auto bloc = make();
        QVERIFY(!bloc->state().colorPalette->isDark());
        ColorThemeExt::setPlatformDarkOverride(true);
        bloc->add(app::ColorBrightnessNotifyEvent{});
        QVERIFY(bloc->state().colorPalette->isDark());
        QVERIFY(!bloc->state().colorTheme);
    }

    void localeIsStoredBeforeItTakesEffect()
    {
        QList<intl::Locale> stored;
        auto bloc = make([&](intl::Locale locale) -> QCoro::Task<> {
            QTimer timer;
            timer.start(10);
            co_await timer;
            stored.append(locale);
        });
        bloc->add(app::AppEvent::localeChange(intl::Locale("en")));
        QVERIFY(!bloc->state().locale);
        QTRY_VERIFY(bloc->state().locale.has_value());
        QCOMPARE(bloc->state().locale->languageCode(), "en");
        QCOMPARE(stored.size(), 1);
    }

    void failedStoreKeepsTheLocale()
    {
        auto bloc = make([](intl::Locale) -> QCoro::Task<> {
            throw std::runtime_error("settings not writable");
            co_return;
        });
        bloc->add(app::AppEvent::localeChange(intl::Locale("en")));
        QTest::qWait(10);
        QVERIFY(!bloc->state().locale);
    }
};

QTEST_MAIN(AppBlocTest)
#include "tst_app_bloc.moc"
