#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace zuno::editor {

/// A file opened for reading only when what was opened is an ordinary file: opened without
/// waiting (a pipe with no writer, a device, a folder answers at once) and judged by the
/// descriptor opened, not by its path, so that no link or rename between a look at the path and
/// the opening reaches a pipe or a device. Whoever reads the file reads it through this
/// descriptor (or one inherited from it), never through the path again. Closed with the object.
class OrdinaryFile final
{
public:
    enum class Outcome {
        /// An ordinary file, open for reading.
        Opened,
        /// Something else: a pipe, a device, a socket, a folder (a link is followed).
        NotAFile,
        /// Missing, or not to be opened (permissions).
        Unreadable,
    };

    /// Nothing opened (`Unreadable`).
    OrdinaryFile() = default;
    ~OrdinaryFile();
    OrdinaryFile(OrdinaryFile &&other) noexcept;
    OrdinaryFile &operator=(OrdinaryFile &&other) noexcept;
    OrdinaryFile(const OrdinaryFile &) = delete;
    OrdinaryFile &operator=(const OrdinaryFile &) = delete;

    /// Opens the file at `path` (read only, closed on exec) and keeps it only when it is an
    /// ordinary file.
    static OrdinaryFile open(const QString &path);
    /// Opens the file `name` of the folder open as `folder` (read only, closed on exec) as a
    /// file of that folder alone: a link is not followed, and the file is kept only when it is
    /// an ordinary file with no other name (a hard link may be a file of anywhere). A link or a
    /// file with other names is `NotAFile`.
    static OrdinaryFile openAt(int folder, const QByteArray &name);

    Outcome outcome() const { return m_outcome; }
    /// The open descriptor; -1 unless `Opened`.
    int descriptor() const { return m_descriptor; }
    /// The file's size in bytes when it was opened; 0 unless `Opened`.
    qint64 size() const { return m_size; }
    /// Hands the open descriptor over to the caller, who closes it; -1 unless `Opened`.
    int release();

private:
    /// What was opened as `descriptor` (-1: nothing), kept when it is an ordinary file, and
    /// with `oneNameOnly` only when it has no other name; closed otherwise.
    static OrdinaryFile kept(int descriptor, bool oneNameOnly);
    void close();

    int m_descriptor = -1;
    Outcome m_outcome = Outcome::Unreadable;
    qint64 m_size = 0;
};

} // namespace zuno::editor
