// The page canvas on a Qt paint device (a printer or the PDF writer): units of 0.1 mm turned
// into device pixels, texts decoded from their bytes, the font sized by its cell height.
#pragma once

#include "lettrun/page_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <optional>
#include <string>

class QPagedPaintDevice;

namespace lettrun {

class QtPageCanvas : public PageCanvas {
public:
    // `device` must be open on `painter` already; `font` is the chosen print font (its size
    // is replaced by SetFontHeight).
    QtPageCanvas(QPainter& painter, QPagedPaintDevice& device, const QFont& font);

    void SetFontHeight(int cellHeight) override;
    int MaxCharWidth() override;
    int TextWidth(std::string_view text, TextCode code) override;
    void DrawText(int x, int y, std::string_view text, TextCode code, Align align) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void NewPage() override;

    const QFont& Font() const { return font_; }

private:
    const QString& Decode(std::string_view text, TextCode code);
    double ToDevice(int units) const { return units * scale_; }

    QPainter& painter_;
    QPagedPaintDevice& device_;
    QFont font_;
    std::optional<QFontMetricsF> metrics_;
    double scale_ = 1;  // device pixels per 0.1 mm
    double ascent_ = 0;
    std::u16string utf16_;
    QString text_;
};

}  // namespace lettrun
