#include "store/FieldStream.h"

#include "store/StoreFile.h"

#include <QStringDecoder>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kox {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}
bool endsField(char c) {
    return c == ',' || isLineEnd(c);
}
bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

FieldStream::FieldStream(const QString &path) {
    if (!path.isEmpty()) {
        m_fd = openRegularFile(path, O_RDONLY | O_CLOEXEC);
    }
    m_opened = m_fd >= 0;
    // A byte order mark that an editor put at the start is not part of the
    // first field.
    while (m_block.size() < 3 && fill()) {
    }
    if (m_block.startsWith("\xEF\xBB\xBF")) {
        m_pos = 3;
    }
}

FieldStream::~FieldStream() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool FieldStream::fill() {
    if (m_fd < 0) {
        return false;
    }
    // What was taken is let go; a block read before the first field keeps
    // its start for the byte order mark.
    m_block.remove(0, m_pos);
    m_pos = 0;
    const qsizetype kept = m_block.size();
    m_block.resize(kept + kBlockBytes);
    ssize_t n = -1;
    do {
        n = ::read(m_fd, m_block.data() + kept, kBlockBytes);
    } while (n < 0 && errno == EINTR);
    m_block.resize(kept + qMax<ssize_t>(n, 0));
    if (n <= 0) {
        // The end of the file, or one that cannot be read further: nothing more comes.
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_bytesRead += n;
    return true;
}

FieldStream::Part FieldStream::take(qsizetype bytes, bool fieldEnds) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    Part part{decoder.decode(QByteArrayView(m_field).first(bytes)), fieldEnds};
    m_field.remove(0, bytes);
    if (fieldEnds) {
        m_field.clear();
        m_blanks.clear();
        m_state = State::Between;
    }
    return part;
}

std::optional<FieldStream::Part> FieldStream::next() {
    for (;;) {
        if (m_pos >= m_block.size() && !fill()) {
            // A field the file's end ends (a quote left open runs to it).
            if (m_state == State::Between) {
                return std::nullopt;
            }
            return take(m_field.size(), true);
        }
        const char c = m_block[m_pos++];
        switch (m_state) {
            case State::Between:
                if (c == '"') {
                    m_state = State::Quoted;
                } else if (!isBlank(c) && !isLineEnd(c)) {
                    m_state = State::Bare;
                    --m_pos;
                }
                continue;
            case State::Quoted:
                if (c == '"') {
                    m_state = State::AfterQuote;
                } else {
                    m_field += c;
                }
                break;
            case State::AfterQuote:
                // Whatever follows the closing quote up to the field's end is
                // not part of the value.
                if (endsField(c)) {
                    return take(m_field.size(), true);
                }
                continue;
            case State::Bare:
                if (endsField(c)) {
                    return take(m_field.size(), true);
                }
                if (isBlank(c) && m_blanks.size() < kPartBytes) {
                    m_blanks += c;
                } else {
                    // Blanks inside the field belong to it; a run of more
                    // than a part of them is given out as it is.
                    m_field += m_blanks;
                    m_blanks.clear();
                    m_field += c;
                }
                break;
        }
        // A long field goes out in parts, each cut before the start of a
        // character so that no character is split between two.
        if (m_field.size() > kPartBytes) {
            qsizetype cut = kPartBytes;
            while (cut > kPartBytes - 4 && continuesCharacter(m_field[cut])) {
                --cut;
            }
            return take(cut, false);
        }
    }
}

}  // namespace kox
