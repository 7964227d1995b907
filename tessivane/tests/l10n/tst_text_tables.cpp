/*
 * Checks the generated message tables and the S accessors against each other and against the exact
 * strings the screens show. sameKeySetInBothTables compares the key lists of both tables and of
 * textAccessors(), including their order. argumentsNamedInTextsAreTakenByTheAccessor matches the
 * braced names in each pattern against the argument list of its accessor. shownTexts loads a
 * locale for each row, then runs an accessor call stored as a lambda, so the call reads
 * S::current() after that load rather than when the row was built.
 */
#include "l10n_test_util.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <generated/intl/messages_all.h>
#include <generated/l10n.h>

using namespace tessivane;

namespace {

using TextCall = std::function<QString()>;

// The registered Chinese table is zh_Hans, so the Chinese rows need the script as well as the
// language.
const intl::Locale chinese(QStringLiteral("zh"), QStringLiteral("Hans"));
const intl::Locale english(QStringLiteral("en"));

// Returns the text inside each innermost pair of braces, in order and with repeats: "{a} {b}{a}"
// gives a, b, a. For "{x{y}}" it gives only y, because the pattern allows no brace inside. "{}"
// gives an empty name.
QStringList bracedNames(const QString &text)
{
    // Static, so the expression is compiled once and shared by every call.
    static const QRegularExpression braced(QStringLiteral("\\{([^{}]*)\\}"));
    QStringList names;
    for (const auto &m : braced.globalMatch(text)) {
        names.append(m.captured(1));
    }
    return names;
}

} // namespace

// Lets a row carry a deferred accessor call as QTest data.
Q_DECLARE_METATYPE(TextCall)

// One accessor call, made when the row runs, in the language the row loads.
#define SHOWN(call) TextCall([] { return S::current().call; })

class TextTablesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Both languages and the accessors of S cover the same keys, in ascending byte order.
    void sameKeySetInBothTables()
    {
        // The key lists are compared as lists, so their order counts as well as their contents.
        const QStringList zh = intl::messages_zh_Hans().keys();
        const QStringList en = intl::messages_en().keys();
        // Stops two empty tables from passing as equal.
        QVERIFY(!zh.isEmpty());
        QCOMPARE(en, zh);
        QStringList accessorKeys;
        // The accessor list must hold the same keys in the same order as the tables.
        for (const TextAccessor &a : textAccessors()) {
            accessorKeys.append(a.key);
        }
        QCOMPARE(accessorKeys, zh);
        QStringList sorted = zh;
        // Sorts by UTF-8 bytes. For ASCII keys this puts capitals before '_' and '_' before lower
        // case ('L' 0x4C, '_' 0x5F, 'a' 0x61), which matters for keys such as dashed_Line.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return a.toUtf8() < b.toUtf8();
        });
        // Sorting must not move anything, so the table is already in byte order.
        QCOMPARE(zh, sorted);
        // Exactly two tables are registered, in this order.
        QCOMPARE(intl::registeredLocaleNames(), (QStringList{"en", "zh_Hans"}));
        QCOMPARE(intl::messages_en().localeName(), QStringLiteral("en"));
        QCOMPARE(intl::messages_zh_Hans().localeName(), QStringLiteral("zh_Hans"));
    }

    // A name in braces is an argument its accessor takes, and every argument an accessor takes
    // shows in both languages; texts without arguments hold no braced names.
    void argumentsNamedInTextsAreTakenByTheAccessor()
    {
        // Counts the accessors that take arguments. The fixed total of 34 shows up any argument
        // text that is added or removed.
        int argumentTexts = 0;
        for (const TextAccessor &a : textAccessors()) {
            argumentTexts += a.arguments.isEmpty() ? 0 : 1;
            for (const intl::MessageLookup *table :
                 {&intl::messages_zh_Hans(), &intl::messages_en()}) {
                // Looks up the accessor's key directly in each table.
                const QString text = table->pattern(a.key);
                QStringList named = bracedNames(text);
                // A name repeated in a pattern counts once. Sorting both lists makes the order of
                // appearance irrelevant.
                named.removeDuplicates();
                QStringList taken = a.arguments;
                std::sort(named.begin(), named.end());
                std::sort(taken.begin(), taken.end());
                // On failure, the message names the table, the key, the pattern and the arguments
                // the accessor takes.
                QVERIFY2(named == taken,
                         qPrintable(
                             QStringLiteral("%1 %2: \"%3\" takes %4")
                                 .arg(table->localeName(), a.key, text, a.arguments.join(u','))));
            }
        }
        QCOMPARE(argumentTexts, 34);
    }

    // Texts as the screens show them, character for character, with and without arguments.
    void shownTexts_data()
    {
        QTest::addColumn<intl::Locale>("locale");
        QTest::addColumn<TextCall>("call");
        QTest::addColumn<QString>("expected");
        // Local copies of the file's locales, for the rows below.
        const intl::Locale zh = chinese;
        const intl::Locale en = english;
        // Odd spacing and punctuation, kept as written.
        QTest::newRow("leading space zh")
            << zh << SHOWN(editor_exit_save())
            << u16(u" \u662F\u5426\u4FDD\u5B58\u5F53\u524D\u7F16\u8F91\u5185\u5BB9");
        QTest::newRow("no leading space en")
            << en << SHOWN(editor_exit_save()) << "Whether to save the current edit";
        // The leading space belongs to the English text itself.
        QTest::newRow("leading space en") << en << SHOWN(pdf_example()) << " example";
        QTest::newRow("two spaces en")
            << en << SHOWN(folder_delete_group_confirm())
            << "Are you sure you want to delete  all the data in the folder?";
        QTest::newRow("half-width question mark zh")
            << zh << SHOWN(folder_delete_group_confirm())
            << u16(u"\u60A8\u786E\u8BA4\u8981\u5220\u9664\u8BE5\u5206\u7EC4\u5185\u7684\u6240\u6709"
                   u"\u6A21\u677F\u5417?");
        // The English table holds a Chinese string for this key, and it is expected as it stands.
        QTest::newRow("Chinese in the English table")
            << en << SHOWN(folder_edit()) << u16(u"\u7F16\u8F91");
        // "%T" is literal text, not a placeholder, and appears unchanged in both languages.
        QTest::newRow("literal %T zh")
            << zh << SHOWN(refresh_time_message()) << u16(u"\u66F4\u65B0\u65F6\u95F4 %T");
        QTest::newRow("literal %T en") << en << SHOWN(refresh_time_message()) << "Update time %T";
        QTest::newRow("space before comma zh")
            << zh << SHOWN(pdf_choose_doc())
            << u16(u"\u8BF7\u4E0A\u4F20txt, pptx, ppt, pdf, doc, docx, xls, xlsx, png , jpg"
                   u"\u6587\u4EF6");
        QTest::newRow("no space before comma en")
            << en << SHOWN(pdf_choose_doc())
            << "Please upload txt, pptx, ppt, pdf, doc, docx, xls, xlsx, png, jpg files";
        QTest::newRow("half-width comma zh")
            << zh << SHOWN(error_un_known())
            << u16(u"\u7F51\u7EDC\u8BF7\u6C42\u51FA\u9519,\u8BF7\u7A0D\u540E\u91CD\u8BD5");
        QTest::newRow("full-width comma zh")
            << zh << SHOWN(error_net_connection_timeout())
            << u16(u"\u7F51\u7EDC\u8FDE\u63A5\u8D85\u65F6\uFF0C\u8BF7\u7A0D\u540E\u91CD\u8BD5");
        QTest::newRow("full-width exclamation zh")
            << zh << SHOWN(account_bind_hint())
            << u16(u"\u4E3A\u4E86\u60A8\u7684\u8D26\u6237\u5B89\u5168\uFF0C\u8BF7\u7ED1\u5B9A"
                   u"\u624B\u673A\u53F7\uFF01");
        // The dashes are U+2013 en dashes, written as escapes so they are not mistaken for
        // hyphens.
        QTest::newRow("en dashes en") << en << SHOWN(editor_serialize_type_base_16())
                                      << u16(u"Hexadecimal (0\u20139, A\u2013F, a\u2013f)");
        QTest::newRow("base 36 as written en")
            << en << SHOWN(editor_serialize_type_base_36()) << "Base-26(0~9,A~Z,a~f)";
        QTest::newRow("tilde zh")
            << zh << SHOWN(empty_search_template())
            << u16(u"\u6CA1\u6709\u627E\u5230\u7ED3\u679C\uFF0C\u8BF7\u8BD5\u8BD5\u5176\u4ED6"
                   u"\u5427~");
        QTest::newRow("mixed script zh")
            << zh << SHOWN(portal_store()) << u16(u"Olvar\u5546\u57CE");
        // The accessor name keeps the capital letter of its key.
        QTest::newRow("capital in key") << en << SHOWN(dashed_Line()) << "Dotted line";
        QTest::newRow("keyword key zh") << zh << SHOWN(delete_()) << u16(u"\u5220\u9664");
        QTest::newRow("keyword key en") << en << SHOWN(register_()) << "Register";
        // The accessor keeps its key's spelling.
        QTest::newRow("misspelt key")
            << en << SHOWN(error_un_known()) << "Network request error, please try again later";
        QTest::newRow("the same word in both")
            << en << SHOWN(printer_connect_type_socket()) << "WiFi";
        // Argument texts: the fixed parts of the language around the arguments' string forms.
        QTest::newRow("progress zh")
            << zh << SHOWN(printer_print_progress(3, 10)) << u16(u"\u6253\u5370\u4E2D 3-10");
        // Integer arguments show as decimal text, here 3 and 10 around a hyphen.
        QTest::newRow("progress en")
            << en << SHOWN(printer_print_progress(3, 10)) << "Printing 3-10";
        QTest::newRow("percent zh")
            << zh << SHOWN(downloading(45)) << u16(u"\u6B63\u5728\u4E0B\u8F7D(45%)");
        // The "%" after the argument is literal text.
        QTest::newRow("percent en") << en << SHOWN(downloading(45)) << "Downloading (45%)";
        // The argument comes first, then a newline, then the fixed text.
        QTest::newRow("font progress zh") << zh << SHOWN(downloading_font("(1/3)"))
                                          << u16(u"(1/3)\n\u6B63\u5728\u4E0B\u8F7D\u5B57\u4F53...");
        QTest::newRow("font progress en")
            << en << SHOWN(downloading_font("(1/3)")) << "(1/3)\nDownloading fonts...";
        // An empty argument leaves the parentheses empty rather than dropping them.
        QTest::newRow("empty reason zh")
            << zh << SHOWN(download_fail("")) << u16(u"\u4E0B\u8F7D\u5931\u8D25()");
        QTest::newRow("empty reason en") << en << SHOWN(download_fail("")) << "Download failed ()";
        // A negative number keeps its minus sign.
        QTest::newRow("negative status zh")
            << zh << SHOWN(error_net_bad_response(-1))
            << u16(u"\u54CD\u5E94\u9519\u8BEF(-1)\uFF0C\u8BF7\u7A0D\u540E\u91CD\u8BD5");
        QTest::newRow("negative status en") << en << SHOWN(error_net_bad_response(-1))
                                            << "Response error (-1), please try again later";
        QTest::newRow("message en") << en << SHOWN(error_un_known_with_msg("timeout"))
                                    << "Network request error (timeout), please try again later";
        QTest::newRow("two links zh")
            << zh << SHOWN(policy_agreement_confirm_content("<a>", "<b>"))
            << u16(u"\u8BF7\u5148\u9605\u8BFB\u5E76\u540C\u610F<a>\u548C<b>");
        QTest::newRow("two links en") << en << SHOWN(policy_agreement_confirm_content("<a>", "<b>"))
                                      << "Please read and agree to <a> and <b> first";
        QTest::newRow("agreed en") << en << SHOWN(policy_agreement_content("S", "P"))
                                   << "I have read and agreed to S and P";
        // One accessor's result is the argument of another. Both run inside the lambda, after the
        // row's load, so both are in the same language.
        QTest::newRow("register link en")
            << en << SHOWN(no_account_register_now(S::current().register_now()))
            << "Don't have an account yet? Register now";
        QTest::newRow("login link zh")
            << zh << SHOWN(register_hava_account_to_login(S::current().account_login_now()))
            << u16(u"\u5DF2\u6709\u8D26\u53F7\uFF1F\u7ACB\u5373\u767B\u5F55");
        QTest::newRow("quoted account en") << en << SHOWN(login_remove_tip("13800"))
                                           << "Do you want to delete the \"13800\" account";
        // Four arguments land in the places the pattern gives them, in order.
        QTest::newRow("four arguments en")
            << en << SHOWN(home_share_value("Box", "40", "30", "X1"))
            << "A friend shared a label for you-[Box][40*30] \"X1\",please copy the information to "
               "open the Tessivane APP!";
        // A value is put in once: braces inside it are not read as further arguments.
        QTest::newRow("braces in a value")
            << en << SHOWN(download_fail("{error}")) << "Download failed ({error})";
        // A value is inserted once, even when it is written like a braced name. It is not replaced
        // again by the second argument.
        QTest::newRow("argument order")
            << en << SHOWN(policy_agreement_content("{privacyPolicy}", "P"))
            << "I have read and agreed to {privacyPolicy} and P";
    }
    void shownTexts()
    {
        QFETCH(intl::Locale, locale);
        QFETCH(TextCall, call);
        QFETCH(QString, expected);
        // Loads before the call, because the lambda reads whichever table is current when it runs.
        S::load(locale);
        QCOMPARE(call(), expected);
    }
};

#undef SHOWN

// Builds a main() that runs every slot without a GUI.
QTEST_GUILESS_MAIN(TextTablesTest)
#include "tst_text_tables.moc"
