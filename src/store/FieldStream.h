#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kox {

// The fields of a file by the host file's reading rule (as parseFields reads
// them), read as they are needed: however large the file, the stream holds
// one block of it and one part of a field. A field longer than `kPartBytes`
// comes in parts, the last one marked; the parts joined are the field.
class FieldStream {
public:
    static constexpr qsizetype kBlockBytes = 64 * 1024;
    static constexpr qsizetype kPartBytes = 64 * 1024;

    // Opens the regular file at `path` (not a FIFO, a device or a folder).
    explicit FieldStream(const QString &path);
    ~FieldStream();
    FieldStream(const FieldStream &) = delete;
    FieldStream &operator=(const FieldStream &) = delete;

    // False when the file could not be opened.
    bool isOpen() const { return m_opened; }

    struct Part {
        QString text;
        bool fieldEnds = true;  // the last part of its field
    };
    // The next part; nothing once only blanks and line ends are left, or the
    // file cannot be read further.
    std::optional<Part> next();

    // The bytes of the file read so far.
    qint64 bytesRead() const { return m_bytesRead; }

private:
    enum class State { Between, Quoted, AfterQuote, Bare };

    bool fill();
    Part take(qsizetype bytes, bool fieldEnds);

    int m_fd = -1;
    bool m_opened = false;
    QByteArray m_block;
    qsizetype m_pos = 0;
    qint64 m_bytesRead = 0;
    State m_state = State::Between;
    QByteArray m_field;   // the part of the field not yet given out
    QByteArray m_blanks;  // blanks after the bare field so far: its end drops them
};

}  // namespace kox
