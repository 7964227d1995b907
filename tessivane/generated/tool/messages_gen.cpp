// Build step: turns the two text files (key -> text, with "@key" describing the arguments of the
// texts that take them) into the text tables and the accessors of S.
//
//   messages_gen <messages_zh_Hans.json> <messages_en.json> <output dir>
//
// Writes <out>/l10n_accessors.inc (declarations inside class S), <out>/l10n_accessors.cpp and
// <out>/intl/messages_<locale>.cpp. The Chinese file decides which accessors exist and gives
// their built-in texts. A malformed file stops the build with a message naming the key.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// One argument as a `@key` entry lists it. Its defaulted equality compares name and type, so two
// argument lists are equal only when they hold the same names and types in the same order.
struct Argument
{
    QString name;
    QString type; // "text" or "integer"
    bool operator==(const Argument &) const = default;
};

// One text of a file. `takesArguments` is set whenever a `@key` entry exists, and such an entry
// must then list at least one argument.
struct Text
{
    QString text;
    QList<Argument> arguments;
    bool takesArguments = false;
};

struct Table
{
    QString locale;
    // Both the generated tables and the accessors follow this map's order, because they are
    // written by iterating it.
    std::map<QByteArray, Text> texts; // byte order of the keys
};

// Ends the build step with exit code 1 on the first problem found, so no later file is written.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "messages_gen: %s\n", qPrintable(message));
    std::exit(1);
}

// C++ keywords, and the names of S's own operations.
const char *const reservedWords
    = "alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t "
      "char16_t char32_t class compl concept const consteval constexpr constinit const_cast "
      "continue co_await co_return co_yield decltype default delete do double dynamic_cast "
      "else enum explicit export extern false float for friend goto if inline int long mutable "
      "namespace new noexcept not not_eq nullptr operator or or_eq private protected public "
      "register reinterpret_cast requires return short signed sizeof static static_assert "
      "static_cast struct switch template this thread_local throw true try typedef typeid "
      "typename union unsigned using virtual void volatile wchar_t while xor xor_eq "
      "current load";

// The accessor of a key: the key itself, or with a trailing "_" where the key is a C++ keyword
// or one of S's own operations.
QString accessorName(const QString &key)
{
    // The word list is split again on each call and matched exactly: "delete" becomes "delete_",
    // while "deleted" stays as it is.
    return QString::fromLatin1(reservedWords).split(u' ').contains(key) ? key + u'_' : key;
}

Table readTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(path));
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A file that does not parse, or whose top level is not an object, stops here. The parser's
    // message and byte offset are reported.
    if (!doc.isObject()) {
        fail(QStringLiteral("%1: %2 at offset %3").arg(path, error.errorString()).arg(error.offset));
    }
    const QJsonObject root = doc.object();
    Table table;
    table.locale = root.value(QStringLiteral("@@locale")).toString();
    // The locale name also becomes part of the generated function and file names. "zh_Hans" and
    // "en" pass; "ZH", "zh-Hans" and an empty or missing value fail.
    if (!QRegularExpression(QStringLiteral("^[a-z]{2,3}(_[A-Za-z0-9]+)*$"))
             .match(table.locale)
             .hasMatch()) {
        fail(QStringLiteral("%1: \"@@locale\" is missing or not a locale name").arg(path));
    }
    // Keys must start with a lowercase ASCII letter. That keeps "@" entries apart from texts and
    // makes every key a valid identifier and literal without escaping.
    static const QRegularExpression keyPattern(QStringLiteral("^[a-z][A-Za-z0-9_]*$"));
    static const QRegularExpression bracePattern(QStringLiteral("\\{([^{}]*)\\}"));
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        if (key.startsWith(u'@')) {
            // A description such as "@title" needs a "title" text in the same file. "@@locale" is
            // exempt because it describes the file itself.
            if (key != QStringLiteral("@@locale") && !root.contains(key.mid(1))) {
                fail(QStringLiteral("%1: %2 describes no text").arg(path, key));
            }
            continue;
        }
        if (!keyPattern.match(key).hasMatch()) {
            fail(QStringLiteral("%1: \"%2\" is not a text key").arg(path, key));
        }
        if (!it.value().isString()) {
            fail(QStringLiteral("%1: the text of %2 is not a string").arg(path, key));
        }
        Text text;
        text.text = it.value().toString();
        const QJsonValue meta = root.value(u'@' + key);
        // Any `@key` entry marks the text as taking arguments. A non-object entry, or one without
        // an "arguments" array, yields an empty list, which is rejected just below.
        if (!meta.isUndefined()) {
            text.takesArguments = true;
            const QJsonArray arguments
                = meta.toObject().value(QStringLiteral("arguments")).toArray();
            for (const QJsonValue &a : arguments) {
                Argument argument{a.toObject().value(QStringLiteral("name")).toString(),
                                  a.toObject().value(QStringLiteral("type")).toString()};
                // Argument names take no underscore, unlike keys. The type must be exactly "text"
                // or "integer".
                if (!QRegularExpression(QStringLiteral("^[a-z][A-Za-z0-9]*$"))
                         .match(argument.name)
                         .hasMatch()
                    || (argument.type != QStringLiteral("text")
                        && argument.type != QStringLiteral("integer"))) {
                    fail(QStringLiteral("%1: an argument of %2 lacks a name or a type "
                                        "(\"text\" or \"integer\")")
                             .arg(path, key));
                }
                text.arguments.append(argument);
            }
            if (text.arguments.isEmpty()) {
                fail(QStringLiteral("%1: @%2 lists no arguments").arg(path, key));
            }
            // A braced name that is no argument would reach the screen as it stands.
            for (const auto &m : bracePattern.globalMatch(text.text)) {
                const QString name = m.captured(1);
                const bool known = std::any_of(text.arguments.cbegin(),
                                               text.arguments.cend(),
                                               [&](const Argument &a) { return a.name == name; });
                if (!known) {
                    fail(QStringLiteral("%1: the text of %2 names {%3}, which it does not take")
                             .arg(path, key, name));
                }
            }
        }
        // Keys are ASCII by the key pattern, so their UTF-8 bytes order the map the same way the
        // characters do.
        table.texts.emplace(key.toUtf8(), text);
    }
    return table;
}

// A UTF-16 string literal body: ASCII as it is, everything else as universal character names.
QString literal(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Newline is tested before the control-character branch, so it is the one control
        // character a text may hold.
        if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += QChar(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += QChar(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()
                   && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            out += QStringLiteral("\\U%1").arg(uint(code), 8, 16, QLatin1Char('0'));
            ++i;
        } else if (c < 0x20) {
            fail(QStringLiteral("a text holds the control character %1").arg(int(c)));
        } else {
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

// The text quoted for a one-line comment, so that its spaces show and no backslash ends the line.
QString commentText(const QString &text)
{
    // Only newlines are rewritten. The closing quote keeps a text that ends in a backslash from
    // continuing the comment onto the next line.
    QString out = text;
    out.replace(u'\n', QStringLiteral("\\n"));
    return u'"' + out + u'"';
}

QString parameterList(const QList<Argument> &arguments)
{
    QStringList parameters;
    for (const Argument &a : arguments) {
        // Integer arguments are taken by value and text arguments by const reference. For example,
        // percent (integer) and name (text) give "int percent, const QString &name".
        parameters.append((a.type == QStringLiteral("integer") ? QStringLiteral("int ")
                                                               : QStringLiteral("const QString &"))
                          + a.name);
    }
    return parameters.join(QStringLiteral(", "));
}

void write(const QString &path, const QString &content)
{
    // The parent directory, such as the intl folder, is created first. `QSaveFile` then replaces
    // an existing file only when `commit` succeeds.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8()) < 0 || !file.commit()) {
        fail(QStringLiteral("cannot write %1").arg(path));
    }
}

const QString generatedNote = QStringLiteral(
    "// Generated by messages_gen from the text files; edit those instead.\n");

void writeTable(const Table &table, const QString &path)
{
    QString out = generatedNote;
    out += QStringLiteral("#include \"generated/intl/messages_all.h\"\n\n"
                          "namespace tessivane::intl {\n\n"
                          "const MessageLookup &messages_%1()\n{\n"
                          "    static const MessageLookup table(QStringLiteral(\"%1\"), {\n")
               .arg(table.locale);
    for (const auto &[key, text] : table.texts) {
        // Each entry holds the key, the escaped text, and whether the text takes arguments.
        out += QStringLiteral("        {u\"%1\", u\"%2\", %3},\n")
                   .arg(QString::fromUtf8(key),
                        literal(text.text),
                        text.takesArguments ? QStringLiteral("true") : QStringLiteral("false"));
    }
    out += QStringLiteral("    });\n    return table;\n}\n\n} // namespace tessivane::intl\n");
    write(path, out);
}

void writeAccessors(const Table &defaults, const Table &english, const QString &outDir)
{
    QString declarations = generatedNote;
    QString definitions = generatedNote;
    definitions += QStringLiteral("#include \"generated/l10n.h\"\n\n"
                                  "#include \"generated/intl/message_lookup.h\"\n\n"
                                  "namespace tessivane {\n");
    QString accessorList;
    for (const auto &[keyUtf8, text] : defaults.texts) {
        const QString key = QString::fromUtf8(keyUtf8);
        const auto en = english.texts.find(keyUtf8);
        // Only keys of the Chinese file are checked. A key found only in the English file gets no
        // accessor, and a key missing from it shows "-" in the declaration comment.
        if (en != english.texts.end() && en->second.arguments != text.arguments) {
            fail(QStringLiteral("%1 takes other arguments in the %2 file").arg(key, english.locale));
        }
        const QString name = accessorName(key);
        declarations += QStringLiteral("    /// %1 / %2\n")
                            .arg(commentText(text.text),
                                 en != english.texts.end() ? commentText(en->second.text)
                                                           : QStringLiteral("-"));
        declarations += QStringLiteral("    QString %1(%2) const;\n")
                            .arg(name, parameterList(text.arguments));

        definitions += QStringLiteral("\nQString S::%1(%2) const\n{\n")
                           .arg(name, parameterList(text.arguments));
        QStringList argumentNames;
        // The Chinese text, with its arguments already filled in, is passed as the fallback beside
        // the key and the arguments. Integers are turned into text first: `downloading(45)` passes
        // {percent, "45"} when its argument is named percent.
        if (text.takesArguments) {
            QStringList pairs;
            for (const Argument &a : text.arguments) {
                pairs.append(QStringLiteral("{QStringLiteral(u\"%1\"), %2}")
                                 .arg(a.name,
                                      a.type == QStringLiteral("integer")
                                          ? QStringLiteral("QString::number(%1)").arg(a.name)
                                          : a.name));
                // These names, in parameter order, fill this accessor's entry in `textAccessors`.
                // A text without arguments gets an empty list.
                argumentNames.append(QStringLiteral("QStringLiteral(u\"%1\")").arg(a.name));
            }
            definitions += QStringLiteral("    const intl::MessageArguments arguments{%1};\n"
                                          "    return intl::message(intl::applyArguments(u\"%2\", "
                                          "arguments),\n"
                                          "                         QStringLiteral(u\"%3\"), "
                                          "arguments);\n}\n")
                               .arg(pairs.join(QStringLiteral(", ")), literal(text.text), key);
        } else {
            // Without arguments, the Chinese text itself is the fallback.
            definitions += QStringLiteral("    return intl::message(QStringLiteral(u\"%1\"), "
                                          "QStringLiteral(u\"%2\"));\n}\n")
                               .arg(literal(text.text), key);
        }
        accessorList += QStringLiteral("        {QStringLiteral(u\"%1\"), {%2}},\n")
                            .arg(key, argumentNames.join(QStringLiteral(", ")));
    }
    definitions += QStringLiteral("\nconst QList<TextAccessor> &textAccessors()\n{\n"
                                  "    static const QList<TextAccessor> accessors{\n%1    };\n"
                                  "    return accessors;\n}\n\n} // namespace tessivane\n")
                       .arg(accessorList);
    write(outDir + QStringLiteral("/l10n_accessors.inc"), declarations);
    write(outDir + QStringLiteral("/l10n_accessors.cpp"), definitions);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // `QCoreApplication::arguments` includes the program's own name, so three files or folders
    // make four entries.
    if (args.size() != 4) {
        fail(QStringLiteral("usage: messages_gen <zh_Hans file> <en file> <output dir>"));
    }
    // Order matters: the first file supplies the accessors and their fallback texts.
    const Table defaults = readTable(args.at(1));
    const Table english = readTable(args.at(2));
    const QString outDir = args.at(3);
    // Output file names come from each file's "@@locale" value, not from its path. Both tables are
    // written before `writeAccessors` compares their arguments.
    writeTable(defaults, outDir + QStringLiteral("/intl/messages_%1.cpp").arg(defaults.locale));
    writeTable(english, outDir + QStringLiteral("/intl/messages_%1.cpp").arg(english.locale));
    writeAccessors(defaults, english, outDir);
    return 0;
}
