/*
 * Opens a path, or a name inside an open folder, for reading and keeps the descriptor only when it
 * is a regular file, noting the outcome and the size at opening. The object owns the descriptor:
 * moves pass it on and leave -1 behind, destruction closes it, and release hands it off.
 */
#include "zuno_editor/public/ordinary_file.h"

#include <QFile>

#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuno::editor {

OrdinaryFile::~OrdinaryFile()
{
    close();
}

// The moved-from object keeps descriptor -1 and size 0, so its destructor closes nothing.
OrdinaryFile::OrdinaryFile(OrdinaryFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_outcome(std::exchange(other.m_outcome, Outcome::Unreadable))
    , m_size(std::exchange(other.m_size, 0))
{}

OrdinaryFile &OrdinaryFile::operator=(OrdinaryFile &&other) noexcept
{
    // Without this check a self-move would close the descriptor it then takes back.
    if (this != &other) {
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_outcome = std::exchange(other.m_outcome, Outcome::Unreadable);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

OrdinaryFile OrdinaryFile::open(const QString &path)
{
    // Without waiting: opening a pipe for reading would otherwise wait for a writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return kept(descriptor, false);
}

OrdinaryFile OrdinaryFile::openAt(int folder, const QByteArray &name)
{
    const int descriptor = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes openat fail with ELOOP when the name is a symbolic link.
    if (descriptor < 0 && errno == ELOOP) {
        // A link in the file's place is no file of the folder.
        OrdinaryFile file;
        file.m_outcome = Outcome::NotAFile;
        return file;
    }
    return kept(descriptor, true);
}

OrdinaryFile OrdinaryFile::kept(int descriptor, bool oneNameOnly)
{
    OrdinaryFile file;
    if (descriptor < 0) {
        return file;
    }
    struct stat status {};
    // With oneNameOnly a file with a second hard link (st_nlink 2) is refused too.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || (oneNameOnly && status.st_nlink != 1)) {
        ::close(descriptor);
        file.m_outcome = Outcome::NotAFile;
        return file;
    }
    file.m_descriptor = descriptor;
    file.m_outcome = Outcome::Opened;
    file.m_size = qint64(status.st_size);
    return file;
}

int OrdinaryFile::release()
{
    // The caller now closes it; close() here does nothing.
    return std::exchange(m_descriptor, -1);
}

void OrdinaryFile::close()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

} // namespace zuno::editor
