#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <generated/intl/messages_all.h>
#include <generated/l10n.h>

using namespace tessivane;

namespace {

using TextCall = std::function<QString()>;

const intl::Locale chinese(QStringLiteral("zh"), QStringLiteral("Hans"));
const intl::Locale english(QStringLiteral("en"));

QString u16(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QStringList bracedNames(const QString &text)
{
    static const QRegularExpression braced(QStringLiteral("\\{([^{}]*)\\}"));
    QStringList names;
    for (const auto &m : braced.globalMatch(text)) {
        names.append(m.captured(1));
    }
    return names;
}

} // namespace

Q_DECLARE_METATYPE(TextCall)
Q_DECLARE_METATYPE(tessivane::intl::Locale)

class TextTablesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Both languages and the accessors of S cover the same keys, in ascending byte order.
    void sameKeySetInBothTables()
    {
        const QStringList zh = intl::messages_zh_Hans().keys();
        const QStringList en = intl::messages_en().keys();
        QVERIFY(!zh.isEmpty());
        QCOMPARE(en, zh);
        QStringList accessorKeys;
        for (const TextAccessor &a : textAccessors()) {
            accessorKeys.append(a.key);
        }
        QCOMPARE(accessorKeys, zh);
        QStringList sorted = zh;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return a.toUtf8() < b.toUtf8();
        });
        QCOMPARE(zh, sorted);
        QCOMPARE(intl::registeredLocaleNames(), (QStringList{"en", "zh_Hans"}));
        QCOMPARE(intl::messages_en().localeName(), QStringLiteral("en"));
        QCOMPARE(intl::messages_zh_Hans().localeName(), QStringLiteral("zh_Hans"));
    }

    // A name in braces is an argument its accessor takes, and every argument an accessor takes
    // shows in both languages; texts without arguments hold no braced names.
    void argumentsNamedInTextsAreTakenByTheAccessor()
    {
        int argumentTexts = 0;
        for (const TextAccessor &a : textAccessors()) {
            argumentTexts += a.arguments.isEmpty() ? 0 : 1;
            for (const intl::MessageLookup *table :
                 {&intl::messages_zh_Hans(), &intl::messages_en()}) {
                const QString text = table->pattern(a.key);
                QStringList named = bracedNames(text);
                named.removeDuplicates();
                QStringList taken = a.arguments;
                std::sort(named.begin(), named.end());
                std::sort(taken.begin(), taken.end());
                QVERIFY2(named == taken,
                         qPrintable(
                             QStringLiteral("%1 %2: \"%3\" takes %4")
                                 .arg(table->localeName(), a.key, text, a.arguments.join(u','))));
            }
        }
        QCOMPARE(argumentTexts, 12);
    }

    void exactTexts_data()
    {
        QTest::addColumn<intl::Locale>("locale");
        QTest::addColumn<TextCall>("call");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const intl::Locale &l, TextCall call, const QString &text) {
            QTest::newRow(name) << l << call << text;
        };
        row(
            "leading space zh",
            chinese,
            [] { return S::current().editor_exit_save(); },
            u16(u" \u662F\u5426\u4FDD\u5B58\u5F53\u524D\u7F16\u8F91\u5185\u5BB9"));
        row(
            "no leading space en",
            english,
            [] { return S::current().editor_exit_save(); },
            "Whether to save the current edit");
        row(
            "leading space en", english, [] { return S::current().pdf_example(); }, " example");
        row(
            "two spaces en",
            english,
            [] { return S::current().folder_delete_group_confirm(); },
            "Are you sure you want to delete  all the data in the folder?");
        row(
            "half-width question mark zh",
            chinese,
            [] { return S::current().folder_delete_group_confirm(); },
            u16(u"\u60A8\u786E\u8BA4\u8981\u5220\u9664\u8BE5\u5206\u7EC4\u5185\u7684\u6240\u6709"
                u"\u6A21\u677F\u5417?"));
        row(
            "Chinese in the English table",
            english,
            [] { return S::current().folder_edit(); },
            u16(u"\u7F16\u8F91"));
        row(
            "literal %T zh",
            chinese,
            [] { return S::current().refresh_time_message(); },
            u16(u"\u66F4\u65B0\u65F6\u95F4 %T"));
        row(
            "literal %T en",
            english,
            [] { return S::current().refresh_time_message(); },
            "Update time %T");
        row(
            "space before comma zh",
            chinese,
            [] { return S::current().pdf_choose_doc(); },
            u16(u"\u8BF7\u4E0A\u4F20txt, pptx, ppt, pdf, doc, docx, xls, xlsx, png , jpg"
                u"\u6587\u4EF6"));
        row(
            "no space before comma en",
            english,
            [] { return S::current().pdf_choose_doc(); },
            "Please upload txt, pptx, ppt, pdf, doc, docx, xls, xlsx, png, jpg files");
        row(
            "half-width comma zh",
            chinese,
            [] { return S::current().error_un_known(); },
            u16(u"\u7F51\u7EDC\u8BF7\u6C42\u51FA\u9519,\u8BF7\u7A0D\u540E\u91CD\u8BD5"));
        row(
            "full-width comma zh",
            chinese,
            [] { return S::current().error_net_connection_timeout(); },
            u16(u"\u7F51\u7EDC\u8FDE\u63A5\u8D85\u65F6\uFF0C\u8BF7\u7A0D\u540E\u91CD\u8BD5"));
        row(
            "full-width exclamation zh",
            chinese,
            [] { return S::current().account_bind_hint(); },
            u16(u"\u4E3A\u4E86\u60A8\u7684\u8D26\u6237\u5B89\u5168\uFF0C\u8BF7\u7ED1\u5B9A"
                u"\u624B\u673A\u53F7\uFF01"));
        row(
            "en dashes en",
            english,
            [] { return S::current().editor_serialize_type_base_16(); },
            u16(u"Hexadecimal (0\u20139, A\u2013F, a\u2013f)"));
        row(
            "base 36 as written en",
            english,
            [] { return S::current().editor_serialize_type_base_36(); },
            "Base-26(0~9,A~Z,a~f)");
        row(
            "tilde zh",
            chinese,
            [] { return S::current().empty_search_template(); },
            u16(u"\u6CA1\u6709\u627E\u5230\u7ED3\u679C\uFF0C\u8BF7\u8BD5\u8BD5\u5176\u4ED6"
                u"\u5427~"));
        row(
            "mixed script zh",
            chinese,
            [] { return S::current().portal_store(); },
            u16(u"Olvar\u5546\u57CE"));
        row(
            "capital in key", english, [] { return S::current().dashed_Line(); }, "Dotted line");
        row(
            "keyword key zh", chinese, [] { return S::current().delete_(); }, u16(u"\u5220\u9664"));
        row(
            "keyword key en", english, [] { return S::current().register_(); }, "Register");
        row(
            "misspelt key",
            english,
            [] { return S::current().error_un_known(); },
            "Network request error, please try again later");
        row(
            "the same word in both",
            english,
            [] { return S::current().printer_connect_type_socket(); },
            "WiFi");
    }
    void exactTexts()
    {
        QFETCH(intl::Locale, locale);
        QFETCH(TextCall, call);
        QFETCH(QString, expected);
        S::load(locale);
        QCOMPARE(call(), expected);
    }

    void argumentTexts_data()
    {
        QTest::addColumn<intl::Locale>("locale");
        QTest::addColumn<TextCall>("call");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const intl::Locale &l, TextCall call, const QString &text) {
            QTest::newRow(name) << l << call << text;
        };
        row(
            "progress zh",
            chinese,
            [] { return S::current().printer_print_progress(3, 10); },
            u16(u"\u6253\u5370\u4E2D 3-10"));
        row(
            "progress en",
            english,
            [] { return S::current().printer_print_progress(3, 10); },
            "Printing 3-10");
        row(
            "percent zh",
            chinese,
            [] { return S::current().downloading(45); },
            u16(u"\u6B63\u5728\u4E0B\u8F7D(45%)"));
        row(
            "percent en", english, [] { return S::current().downloading(45); }, "Downloading (45%)");
        row(
            "font progress zh",
            chinese,
            [] { return S::current().downloading_font("(1/3)"); },
            u16(u"(1/3)\n\u6B63\u5728\u4E0B\u8F7D\u5B57\u4F53..."));
        row(
            "font progress en",
            english,
            [] { return S::current().downloading_font("(1/3)"); },
            "(1/3)\nDownloading fonts...");
        row(
            "empty reason zh",
            chinese,
            [] { return S::current().download_fail(""); },
            u16(u"\u4E0B\u8F7D\u5931\u8D25()"));
        row(
            "empty reason en",
            english,
            [] { return S::current().download_fail(""); },
            "Download failed ()");
        row(
            "negative status zh",
            chinese,
            [] { return S::current().error_net_bad_response(-1); },
            u16(u"\u54CD\u5E94\u9519\u8BEF(-1)\uFF0C\u8BF7\u7A0D\u540E\u91CD\u8BD5"));
        row(
            "negative status en",
            english,
            [] { return S::current().error_net_bad_response(-1); },
            "Response error (-1), please try again later");
        row(
            "message en",
            english,
            [] { return S::current().error_un_known_with_msg("timeout"); },
            "Network request error (timeout), please try again later");
        row(
            "two links zh",
            chinese,
            [] { return S::current().policy_agreement_confirm_content("<a>", "<b>"); },
            u16(u"\u8BF7\u5148\u9605\u8BFB\u5E76\u540C\u610F<a>\u548C<b>"));
        row(
            "two links en",
            english,
            [] { return S::current().policy_agreement_confirm_content("<a>", "<b>"); },
            "Please read and agree to <a> and <b> first");
        row(
            "agreed en",
            english,
            [] { return S::current().policy_agreement_content("S", "P"); },
            "I have read and agreed to S and P");
        row(
            "register link en",
            english,
            [] { return S::current().no_account_register_now(S::current().register_now()); },
            "Don't have an account yet? Register now");
        row(
            "login link zh",
            chinese,
            [] {
                return S::current().register_hava_account_to_login(S::current().account_login_now());
            },
            u16(u"\u5DF2\u6709\u8D26\u53F7\uFF1F\u7ACB\u5373\u767B\u5F55"));
        row(
            "quoted account en",
            english,
            [] { return S::current().login_remove_tip("13800"); },
            "Do you want to delete the \"13800\" account");
        row(
            "four arguments en",
            english,
            [] { return S::current().home_share_value("Box", "40", "30", "X1"); },
            "A friend shared a label for you-[Box][40*30] \"X1\",please copy the information to "
            "open the Tessivane APP!");
        // A value is put in once: braces inside it are not read as further arguments.
        row(
            "braces in a value",
            english,
            [] { return S::current().download_fail("{error}"); },
            "Download failed ({error})");
        row(
            "argument order",
            english,
            [] { return S::current().policy_agreement_content("{privacyPolicy}", "P"); },
            "I have read and agreed to {privacyPolicy} and P");
    }
    void argumentTexts()
    {
        QFETCH(intl::Locale, locale);
        QFETCH(TextCall, call);
        QFETCH(QString, expected);
        S::load(locale);
        QCOMPARE(call(), expected);
    }
};

QTEST_GUILESS_MAIN(TextTablesTest)
#include "tst_text_tables.moc"
