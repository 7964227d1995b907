/*
 * Tests how locale names and tags are normalised, which message table a loaded locale shows, and
 * which language the application resolves from a user choice and a list of system languages. QTest
 * runs the private slots in declaration order in one process. So the first slot sees the state
 * before any load, and every later slot loads what it checks. S::load and
 * AppLocalizationDelegate::load replace shared state: the table behind S::current(),
 * intl::defaultLocaleName() and the default QLocale. A slot's result therefore depends on the load
 * it made last. The data functions feed rows through QFETCH: Locale is a meta-type through the
 * shared header, and std::optional<QString> is declared here.
 */
#include "l10n_test_util.h"

#include <QLocale>
#include <QTest>

#include <optional>

#include <generated/intl/messages_all.h>
#include <generated/l10n.h>

using namespace tessivane;
using intl::Locale;

namespace {

// The text S::current().cancel() gives with no table loaded and with the zh_Hans table; several
// slots compare against it.
const QString cancelZh = u16(u"\u53D6\u6D88");
// The English table's text for cancel, expected whenever "en" is the resolved language.
const QString cancelEn = QStringLiteral("Cancel");

// Turns system tags into Locale values with fromTag and keeps their order, since resolve reads the
// list by priority ("English before Chinese" resolves to en). An empty list gives an empty list.
QList<Locale> locales(const QStringList &tags)
{
    QList<Locale> out;
    for (const QString &tag : tags) {
        out.append(Locale::fromTag(tag));
    }
    return out;
}

} // namespace

// Lets the table column of load_data hold nullopt, which stands for rows where every text stays at
// its built-in default.
Q_DECLARE_METATYPE(std::optional<QString>)

class LocaleResolutionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs first: nothing has been loaded in this process yet.
    void chineseBeforeAnyTableIsLoaded()
    {
        // Before any load the texts are the built-in Chinese ones, while the default locale name
        // already reads en_US. The two start out independent of each other.
        QCOMPARE(S::current().cancel(), cancelZh);
        QCOMPARE(intl::defaultLocaleName(), QStringLiteral("en_US"));
        // A language without a table keeps every text at its Chinese default.
        S::load(Locale(QStringLiteral("fr")));
        // fr has no registered table, so loading it changes no text.
        QCOMPARE(S::current().cancel(), cancelZh);
        // Arguments are still put into the built-in pattern without a table: 7 shows as "7" inside
        // it.
        QCOMPARE(S::current().downloading(7), u16(u"\u6B63\u5728\u4E0B\u8F7D(7%)"));
    }

    // These rows fix two behaviours. In canonicalizedLocale, '-' becomes '_' and a region of two
    // letters is upper-cased ("zh-cn" to "zh_CN", "fil-ph" to "fil_PH"). The case of the language
    // and the script is kept as written. shortLocale gives the part before the first separator.
    void localeNameForms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("shortForm");
        QTest::newRow("language only") << "en"
                                       << "en"
                                       << "en";
        // The canonical form keeps "EN" as written, while the short form lower-cases it. The
        // one-character row "E" keeps its capital.
        QTest::newRow("upper-case language") << "EN"
                                             << "EN"
                                             << "en";
        QTest::newRow("lower-case region") << "zh-cn"
                                           << "zh_CN"
                                           << "zh";
        QTest::newRow("script kept as written") << "zh_Hans"
                                                << "zh_Hans"
                                                << "zh";
        // The script is not title-cased ("zh_hans", not "zh_Hans"). initializeMessages_data relies
        // on this in its "zh-hans" row.
        QTest::newRow("lower-case script") << "zh-hans"
                                           << "zh_hans"
                                           << "zh";
        QTest::newRow("script and country") << "zh_Hans_CN"
                                            << "zh_Hans_CN"
                                            << "zh";
        // A numeric region stays as it is; only the separator changes.
        QTest::newRow("numeric region") << "es-419"
                                        << "es_419"
                                        << "es";
        QTest::newRow("three-letter language") << "fil-ph"
                                               << "fil_PH"
                                               << "fil";
        // A one-letter tail is not upper-cased, but the short form still cuts at the separator,
        // giving "en".
        QTest::newRow("four characters") << "en_g"
                                         << "en_g"
                                         << "en";
        // With no separator, the short form is the whole name, whatever its length.
        QTest::newRow("long, no separator") << "english"
                                            << "english"
                                            << "english";
        QTest::newRow("one character") << "E"
                                       << "E"
                                       << "E";
    }
    // Each row checks both functions on the same raw name.
    void localeNameForms()
    {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QFETCH(QString, shortForm);
        QCOMPARE(intl::canonicalizedLocale(name), canonical);
        QCOMPARE(intl::shortLocale(name), shortForm);
    }

    // The name, then its canonical form, then its short form must be a registered table.
    void initializeMessages_data()
    {
        // Lookup tries the name, then its canonical form, then its short form, against the
        // registered names en and zh_Hans. Take "en-gb": it is not registered, its canonical form
        // "en_GB" is not registered, and its short form "en" is, so the result is true.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("en") << "en" << true;
        QTest::newRow("zh_Hans") << "zh_Hans" << true;
        QTest::newRow("en_GB by its short form") << "en_GB" << true;
        QTest::newRow("en-gb by its short form") << "en-gb" << true;
        QTest::newRow("EN lower-cased") << "EN" << true;
        QTest::newRow("fr") << "fr" << false;
        // zh_CN fails because no step ever turns "zh" into "zh_Hans": the canonical form is zh_CN
        // and the short form zh has no table.
        QTest::newRow("zh_CN: short form zh has no table") << "zh_CN" << false;
        QTest::newRow("zh") << "zh" << false;
        // The canonical form "zh_hans" differs in case from the registered "zh_Hans", and the
        // short form "zh" has no table.
        QTest::newRow("zh-hans: script case matters") << "zh-hans" << false;
        QTest::newRow("zh_Hans_CN") << "zh_Hans_CN" << false;
        // An empty name finds no table.
        QTest::newRow("empty") << "" << false;
    }
    void initializeMessages()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QCOMPARE(intl::initializeMessages(name), found);
    }

    // Which table a loaded locale shows: "en", "zh_Hans", or none (every text at its default).
    void load_data()
    {
        // Each row gives the locale to load, the name intl::defaultLocaleName() must then report,
        // the table whose patterns must show (nullopt means built-in texts) and the language of
        // the default QLocale.
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<std::optional<QString>>("table");
        QTest::addColumn<QLocale::Language>("dateLanguage");
        const auto none = std::optional<QString>();
        const auto en = std::optional<QString>(QStringLiteral("en"));
        const auto zh = std::optional<QString>(QStringLiteral("zh_Hans"));
        QTest::newRow("zh Hans") << Locale("zh", "Hans") << "zh_Hans" << zh << QLocale::Chinese;
        QTest::newRow("en") << Locale("en") << "en" << en << QLocale::English;
        // The default name keeps the region (en_GB), yet the en table shows, reached through the
        // short form.
        QTest::newRow("en GB") << Locale("en", {}, "GB") << "en_GB" << en << QLocale::English;
        QTest::newRow("en US") << Locale("en", {}, "US") << "en_US" << en << QLocale::English;
        QTest::newRow("fr") << Locale("fr") << "fr" << none << QLocale::French;
        QTest::newRow("zh CN") << Locale("zh", {}, "CN") << "zh_CN" << none << QLocale::Chinese;
        // Traditional Chinese does not fall back to the zh_Hans table. Its short form zh has no
        // table, so the built-in texts stay.
        QTest::newRow("zh Hant TW")
            << Locale("zh", "Hant", "TW") << "zh_Hant_TW" << none << QLocale::Chinese;
        // With an empty country, the default name is "en", with neither country nor script in it.
        QTest::newRow("empty country: language only")
            << Locale("en", "Latn", "") << "en" << en << QLocale::English;
        // The deprecated code iw comes out as he. No table matches, and the date language is
        // Hebrew.
        QTest::newRow("deprecated iw") << Locale("iw") << "he" << none << QLocale::Hebrew;
    }
    void load()
    {
        QFETCH(Locale, locale);
        QFETCH(QString, localeName);
        QFETCH(std::optional<QString>, table);
        QFETCH(QLocale::Language, dateLanguage);
        // load returns the same object S::current() gives afterwards, so the test compares
        // addresses rather than contents.
        const S &s = AppLocalizationDelegate::load(locale);
        QCOMPARE(&s, &S::current());
        QCOMPARE(intl::defaultLocaleName(), localeName);
        // Loading also sets the default QLocale, which switchingLanguage shows controls date
        // formatting.
        QCOMPARE(QLocale().language(), dateLanguage);
        // message gives the active table's pattern for the key, or the first argument when no
        // table is active. "built-in" is a marker that tells the two cases apart.
        const QString shown = intl::message(QStringLiteral("built-in"), QStringLiteral("cancel"));
        if (!table) {
            QCOMPARE(shown, QStringLiteral("built-in"));
            QCOMPARE(S::current().cancel(), cancelZh);
            // Without a table, argument texts still format from the built-in pattern, with 3 and
            // 10 as decimal text.
            QCOMPARE(S::current().printer_print_progress(3, 10), u16(u"\u6253\u5370\u4E2D 3-10"));
        } else {
            // The shown pattern must be the one findExact returns for the exact table name.
            // findExact is dereferenced, so the name must be registered.
            QCOMPARE(shown, intl::findExact(*table)->pattern(QStringLiteral("cancel")));
        }
    }

    // Tags may use '-' or '_'. An extension after "-u-" is dropped, deprecated language and region
    // codes are replaced, and toString joins the parts with '_'.
    void fromTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("script and country")
            << "zh-Hant-HK" << Locale("zh", "Hant", "HK") << "zh_Hant_HK";
        QTest::newRow("underscores") << "zh_Hans" << Locale("zh", "Hans") << "zh_Hans";
        QTest::newRow("country") << "en-US" << Locale("en", {}, "US") << "en_US";
        QTest::newRow("numeric region") << "es-419" << Locale("es", {}, "419") << "es_419";
        QTest::newRow("extension ignored")
            << "en-US-u-ca-gregory" << Locale("en", {}, "US") << "en_US";
        // Both the language (iw to he) and the region (BU to MM) are replaced.
        QTest::newRow("deprecated codes") << "iw-BU" << Locale("he", {}, "MM") << "he_MM";
        QTest::newRow("language only") << "fr" << Locale("fr") << "fr";
    }
    void fromTag()
    {
        QFETCH(QString, tag);
        QFETCH(Locale, locale);
        QFETCH(QString, text);
        // Checks equality of the parsed Locale and its string form separately.
        QCOMPARE(Locale::fromTag(tag), locale);
        QCOMPARE(Locale::fromTag(tag).toString(), text);
    }

    // Support is decided per language, not per table: zh-Hant-TW is supported with no zh_Hant
    // table, and fr-FR is not.
    void isSupported_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("supported");
        QTest::newRow("traditional Chinese") << "zh-Hant-TW" << true;
        QTest::newRow("Chinese") << "zh" << true;
        QTest::newRow("British English") << "en-GB" << true;
        QTest::newRow("French") << "fr-FR" << false;
        // fromTag turns iw into he, and he is not supported.
        QTest::newRow("Hebrew by its old code") << "iw" << false;
    }
    void isSupported()
    {
        QFETCH(QString, tag);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizationDelegate::isSupported(Locale::fromTag(tag)), supported);
    }

    // The language the application shows, from the user's choice or the system's languages.
    void resolution_data()
    {
        // An empty chosen means no user choice. The rows show these rules. A choice wins over the
        // system list. Otherwise the first supported language in the list wins, and later entries
        // are ignored. Any Chinese resolves to zh_Hans, and any English resolves to en. No
        // supported language, "C" or an empty list falls back to en.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("chosen en") << "en" << QStringList{"zh-Hans-CN"} << "en";
        // A bare "zh" choice resolves to zh_Hans and wins over the English system language.
        QTest::newRow("chosen zh") << "zh" << QStringList{"en-US"} << "zh_Hans";
        QTest::newRow("French system") << "" << QStringList{"fr-FR"} << "en";
        // fr-FR is skipped as unsupported, and the Hong Kong entry resolves to the simplified
        // table name.
        QTest::newRow("French, then Hong Kong Chinese")
            << "" << QStringList{"fr-FR", "zh-Hant-HK"} << "zh_Hans";
        QTest::newRow("French, then zh-HK") << "" << QStringList{"fr", "zh-HK"} << "zh_Hans";
        QTest::newRow("traditional Chinese") << "" << QStringList{"zh-Hant-TW"} << "zh_Hans";
        QTest::newRow("Chinese, China") << "" << QStringList{"zh-CN"} << "zh_Hans";
        QTest::newRow("simplified Chinese, Singapore")
            << "" << QStringList{"zh-Hans-SG"} << "zh_Hans";
        QTest::newRow("British English") << "" << QStringList{"en-GB"} << "en";
        QTest::newRow("Japanese, then English") << "" << QStringList{"ja-JP", "en-US"} << "en";
        QTest::newRow("Japanese, then German") << "" << QStringList{"ja-JP", "de-DE"} << "en";
        QTest::newRow("English before Chinese") << "" << QStringList{"en-GB", "zh-CN"} << "en";
        QTest::newRow("Chinese before English") << "" << QStringList{"zh-TW", "en-US"} << "zh_Hans";
        // Both entries map to zh_Hans, so their order makes no difference here.
        QTest::newRow("two Chinese, closer script later")
            << "" << QStringList{"zh-Hant-TW", "zh-Hans-CN"} << "zh_Hans";
        QTest::newRow("two English, then Chinese")
            << "" << QStringList{"en-GB", "en-AU", "zh-Hans"} << "en";
        // "C" is not a supported language, so the fallback en is used.
        QTest::newRow("C locale") << "" << QStringList{"C"} << "en";
        QTest::newRow("no system languages") << "" << QStringList{} << "en";
    }
    void resolution()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, system);
        QFETCH(QString, resolved);
        // The choice is built with the Locale constructor from the raw string, not with fromTag.
        const std::optional<Locale> choice = chosen.isEmpty() ? std::nullopt
                                                              : std::optional(Locale(chosen));
        const Locale locale = AppLocalizationDelegate::resolve(choice, locales(system));
        QCOMPARE(locale.toString(), resolved);
        // Loading the resolved locale checks that the table really serves it: en gives the English
        // cancel text, zh_Hans the Chinese one.
        AppLocalizationDelegate::load(locale);
        QCOMPARE(S::current().cancel(), resolved == u"en" ? cancelEn : cancelZh);
    }

    // Each change of language takes effect at the next read; texts read before keep theirs.
    void switchingLanguage()
    {
        // A fixed moment, 5 March 2024 at 14:07:09, so the weekday and afternoon fields below
        // always come out the same.
        const QDateTime tuesday(QDate(2024, 3, 5), QTime(14, 7, 9));
        // A pattern that mixes literal Chinese characters with the yyyy, MM and dd fields.
        const QString chinesePattern = u16(u"yyyy\u5E74MM\u6708dd\u65E5");

        S::load(Locale("zh", "Hans"));
        // A QString taken before the switch. The later loads must not change a text that was
        // already read.
        const QString before = S::current().cancel();
        QCOMPARE(before, cancelZh);
        // Weekday names and the am/pm marker follow the loaded language.
        QCOMPARE(intl::formatDate(tuesday, "EEEE"), u16(u"\u661F\u671F\u4E8C"));
        QCOMPARE(intl::formatDate(tuesday, "a h:mm"), u16(u"\u4E0B\u5348 2:07"));

        S::load(Locale("en"));
        QCOMPARE(before, cancelZh);
        QCOMPARE(S::current().cancel(), cancelEn);
        QCOMPARE(intl::formatDate(tuesday, "EEEE"), QStringLiteral("Tuesday"));
        // The English marker keeps its place before the hour, as the pattern orders it, and the
        // hour 14 shows as 2.
        QCOMPARE(intl::formatDate(tuesday, "a h:mm"), QStringLiteral("PM 2:07"));
        // Under English, the Chinese literals in the pattern pass through unchanged. Only the
        // fields are replaced, zero-padded: 2024, 03, 05.
        QCOMPARE(intl::formatDate(tuesday, chinesePattern), u16(u"2024\u5E7403\u670805\u65E5"));

        // Loading zh_Hans again restores the Chinese texts, and the default QLocale returns to
        // Chinese.
        S::load(Locale("zh", "Hans"));
        QCOMPARE(S::current().cancel(), cancelZh);
        QCOMPARE(S::current().downloading(45), u16(u"\u6B63\u5728\u4E0B\u8F7D(45%)"));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
    }

    // A key that no table holds gives the built-in text, with its arguments, in either language.
    void missingKeyGivesTheBuiltInText_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::newRow("en") << Locale("en");
        QTest::newRow("zh_Hans") << Locale("zh", "Hans");
    }
    void missingKeyGivesTheBuiltInText()
    {
        QFETCH(Locale, locale);
        S::load(locale);
        // One argument, "n" set to "3", given alongside a fallback.
        const intl::MessageArguments arguments{{QStringLiteral("n"), QStringLiteral("3")}};
        // No table holds this key, so message returns the fallback as given, whatever the loaded
        // language. The fallback holds no braced name, so the argument changes nothing in it.
        QCOMPARE(intl::message(u16(u"\u65E0 3"), QStringLiteral("no_such_key"), arguments),
                 u16(u"\u65E0 3"));
    }
};

// Builds a main() that runs every slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(LocaleResolutionTest)
#include "tst_locale_resolution.moc"
