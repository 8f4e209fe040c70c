/*
 * Decodes a GIF's first image in one pass over its bytes. DecodeGif checks the signature and walks
 * the blocks through a Reader, which gives zeros past the end and remembers the failure, so fields
 * are read without a test each and the flag is checked before the pixel buffer is made. decompress
 * then has to fill that buffer exactly, one colour index a pixel. A null image is the one sign of
 * failure.
 */
#include "gif_picture.h"

#include <array>
#include <cstdint>

namespace {

// Reads the file front to back; any read past the end marks it failed.
class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {
    }

    bool failed() const { return m_failed; }

    int byte()
    {
        if (m_pos >= m_data.size()) {
            m_failed = true;
            return 0;
        }
        return std::uint8_t(m_data[m_pos++]);
    }

    int word() // little-endian 16 bits
    {
        // The low byte has a statement of its own because operands of | have no fixed order: 0x34
        // then 0x12 must give 0x1234.
        const int low = byte();
        return low | (byte() << 8);
    }

    QByteArray take(qsizetype n)
    {
        // A request past the end takes nothing and leaves the position where it was.
        if (n > m_data.size() - m_pos) {
            m_failed = true;
            return {};
        }
        const QByteArray bytes = m_data.mid(m_pos, n);
        m_pos += n;
        return bytes;
    }

    // The data sub-blocks that follow an extension or an image, joined.
    QByteArray subBlocks()
    {
        QByteArray joined;
        // A size of 0 ends the chain, and so does the end of the data, where byte() gives 0.
        for (int size = byte(); size > 0 && !m_failed; size = byte())
            joined += take(size);
        return joined;
    }

private:
    // A reference: the bytes must outlive the reader.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

QList<QRgb> colourTable(Reader &reader, int entries)
{
    QList<QRgb> colours(entries);
    for (QRgb &colour : colours) {
        // Read one by one, since the arguments of a call have no fixed order and the channels
        // could swap.
        const int r = reader.byte();
        const int g = reader.byte();
        const int b = reader.byte();
        colour = qRgb(r, g, b);
    }
    return colours;
}

// Expands the LZW code stream into one colour index a pixel, in stream order.
bool decompress(const QByteArray &codes, int minCodeSize, QByteArray &pixelBuffer)
{
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;
    constexpr int maxCodes = 4096;
    // A code from clearCode + 2 up stands for the string of its prefix code followed by its suffix
    // colour.
    std::array<std::uint16_t, maxCodes> prefix{};
    std::array<std::uint8_t, maxCodes> suffix{};
    // A prefix is a lower code than its own, so a walk cannot loop; the extra slot is for the code
    // being defined.
    std::array<std::uint8_t, maxCodes + 1> stack{};

    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    for (int i = 0; i < clearCode; ++i)
        suffix[i] = std::uint8_t(i);

    int codeSize = minCodeSize + 1;
    int nextCode = clearCode + 2;
    int previous = -1;
    std::uint8_t first = 0;
    // Raw pointers: the checked accessors cost more than the decoding itself.
    std::uint8_t *const pixels = reinterpret_cast<std::uint8_t *>(pixelBuffer.data());
    const qsizetype pixelCount = pixelBuffer.size();
    const auto *const input = reinterpret_cast<const std::uint8_t *>(codes.constData());
    const qsizetype inputSize = codes.size();
    qsizetype out = 0;

    std::uint32_t bits = 0;
    int bitCount = 0;
    qsizetype in = 0;
    while (out < pixelCount) {
        while (bitCount < codeSize) {
            if (in >= inputSize)
                return false;
            // Codes are packed from the low bit up: at 3 bits a code, 0x8c gives 4, then 1, and
            // leaves two bits. At most 11 + 8 bits wait here, well within 32.
            bits |= std::uint32_t(input[in++]) << bitCount;
            bitCount += 8;
        }
        int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        // The tables need no wiping: entries from nextCode up are not looked up until they are
        // written again.
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode)
            break;
        // The first code after a clear must be a plain colour, and defines nothing, having no
        // string before it.
        if (previous < 0) {
            if (code >= clearCode)
                return false;
            first = suffix[code];
            pixels[out++] = first;
            previous = code;
            continue;
        }

        const int incoming = code;
        int depth = 0;
        // The encoder may use a code one step before it is defined here: its string is the
        // previous one plus that string's first colour. With a minCodeSize of 2, codes 4, 1, 6
        // clear the table, write 1, then write 1 1.
        if (code >= nextCode) {
            if (code > nextCode)
                return false;
            stack[depth++] = first; // the code being defined right now
            code = previous;
        }
        // The chain runs from the last pixel to the first; the stack turns it round.
        while (code >= clearCode) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        stack[depth++] = first;
        while (depth > 0 && out < pixelCount)
            pixels[out++] = stack[--depth];

        if (nextCode < maxCodes) {
            prefix[nextCode] = std::uint16_t(previous);
            suffix[nextCode] = first;
            ++nextCode;
            // Codes widen once the next one needs it: after code 7 is defined, nextCode is 8 and 3
            // bits become 4. At 12 bits the width stays, and a full table is used as it is until a
            // clear.
            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        // The code as read, since the walk above has brought code down to a plain colour.
        previous = incoming;
    }
    return out == pixelCount;
}

} // namespace

QImage DecodeGif(const QByteArray &data)
{
    if (!data.startsWith("GIF89a") && !data.startsWith("GIF87a"))
        return {};
    Reader reader(data);
    reader.take(6);

    const int width = reader.word();
    const int height = reader.word();
    const int screenFlags = reader.byte();
    reader.byte(); // background colour index
    reader.byte(); // pixel aspect ratio
    QList<QRgb> colours;
    if (screenFlags & 0x80)
        colours = colourTable(reader, 2 << (screenFlags & 7));

    int transparent = -1;
    while (!reader.failed()) {
        const int block = reader.byte();
        if (block == 0x21) { // extension
            const int label = reader.byte();
            const QByteArray body = reader.subBlocks();
            // Bit 0 of the first byte says whether there is a transparent colour, the fourth byte
            // which; the cast keeps indices above 127 positive.
            if (label == 0xf9 && body.size() >= 4 && (body[0] & 1))
                transparent = std::uint8_t(body[3]);
            continue;
        }
        if (block != 0x2c) // anything but an image: the trailer or damage
            return {};

        const int left = reader.word();
        const int top = reader.word();
        const int frameWidth = reader.word();
        const int frameHeight = reader.word();
        const int frameFlags = reader.byte();
        if (frameFlags & 0x80)
            colours = colourTable(reader, 2 << (frameFlags & 7));
        const int minCodeSize = reader.byte();
        const QByteArray codes = reader.subBlocks();
        const bool interlaced = frameFlags & 0x40;
        if (reader.failed() || colours.isEmpty() || interlaced || left != 0 || top != 0
            || frameWidth != width || frameHeight != height || width <= 0 || height <= 0)
            return {};

        QByteArray pixels(qsizetype(width) * height, '\0');
        if (!decompress(codes, minCodeSize, pixels))
            return {};

        // Done after decoding, on the table in use. An index past its end needs nothing here, as
        // the padding below is transparent too.
        if (transparent >= 0 && transparent < colours.size())
            colours[transparent] = qRgba(0, 0, 0, 0);
        // Indices past the end of a short table would read outside it.
        while (colours.size() < 256)
            colours.append(qRgba(0, 0, 0, 0));

        // Copied row by row: QImage aligns its lines to 4 bytes, so a width of 5 takes 8 bytes a
        // line.
        QImage image(width, height, QImage::Format_Indexed8);
        image.setColorTable(colours);
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels.constData() + qsizetype(y) * width, width, image.scanLine(y));
        return image;
    }
    return {};
}
