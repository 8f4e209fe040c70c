#include "picture_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Where source cell i (of `from`) falls among `to` target cells, each
// `from / to` source cells wide: the first target cell it touches and the
// share of the cell that lies in it; the rest lies in the next one.
struct Span
{
    int first;
    float share;
};

std::vector<Span> spans(int from, int to)
{
    const double width = double(from) / to;
    std::vector<Span> result(from);
    for (int i = 0; i < from; ++i) {
        const int first = std::min(int(i / width), to - 1);
        const double end = (first + 1) * width;
        result[i] = {first, float(std::min(1.0, end - i))};
    }
    return result;
}

} // namespace

QImage ScaleSmoothly(const QImage &picture, QSize target)
{
    const int sw = picture.width(), sh = picture.height();
    const int tw = target.width(), th = target.height();
    if (picture.format() != QImage::Format_Indexed8 || tw <= 0 || th <= 0 || tw > sw || th > sh)
        return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    using Colour = std::array<float, 4>; // premultiplied red, green, blue, alpha
    std::array<Colour, 256> palette{};
    const QList<QRgb> table = picture.colorTable();
    for (int i = 0; i < std::min<int>(int(table.size()), 256); ++i) {
        const QRgb c = table[i];
        const float alpha = float(qAlpha(c)) / 255.0f;
        palette[i] = {qRed(c) * alpha, qGreen(c) * alpha, qBlue(c) * alpha, float(qAlpha(c))};
    }

    const std::vector<Span> columns = spans(sw, tw);
    const std::vector<Span> rows = spans(sh, th);
    const float area = float(double(sw) / tw * double(sh) / th);

    QImage scaled(tw, th, QImage::Format_ARGB32_Premultiplied);
    std::vector<Colour> row(tw), sum(tw), next(tw);
    int y = 0;
    for (int ty = 0; ty < th; ++ty) {
        std::swap(sum, next);
        std::fill(next.begin(), next.end(), Colour{});
        for (; y < sh && rows[y].first == ty; ++y) {
            // One source row, narrowed to the target's columns.
            std::fill(row.begin(), row.end(), Colour{});
            const uchar *line = picture.constScanLine(y);
            for (int x = 0; x < sw; ++x) {
                const Colour &c = palette[line[x]];
                const Span &span = columns[x];
                for (int k = 0; k < 4; ++k) {
                    row[span.first][k] += c[k] * span.share;
                    if (span.share < 1.0f && span.first + 1 < tw)
                        row[span.first + 1][k] += c[k] * (1.0f - span.share);
                }
            }
            // Its share of this target row, and the rest of the next one.
            const float share = rows[y].share;
            for (int tx = 0; tx < tw; ++tx) {
                for (int k = 0; k < 4; ++k) {
                    sum[tx][k] += row[tx][k] * share;
                    next[tx][k] += row[tx][k] * (1.0f - share);
                }
            }
        }
        auto *out = reinterpret_cast<QRgb *>(scaled.scanLine(ty));
        for (int tx = 0; tx < tw; ++tx) {
            const auto channel = [&](int k) { return int(std::lround(std::clamp(sum[tx][k] / area, 0.0f, 255.0f))); };
            const int alpha = channel(3);
            out[tx] = qRgba(std::min(channel(0), alpha), std::min(channel(1), alpha),
                            std::min(channel(2), alpha), alpha);
        }
    }
    return scaled;
}
