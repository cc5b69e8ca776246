/*
 * Scales design pixels by one factor, taken from the real font's metrics, and applies the result
 * to widgets and windows.
 */
#include "platform/form_scale.h"

#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

FormScale::FormScale(const DesignFont& design, const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double width = metrics.horizontalAdvance(letters) / static_cast<double>(letters.size());
    // A mean advance of 7.7 against 7 gives 1.1 and a height of 20 against 16 gives 1.25; the
    // factor is 1.25.
    factor_ = std::max(width / design.averageCharWidth, metrics.height() / design.height);
}

int FormScale::operator()(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * factor_));
}

QRect FormScale::Rect(int left, int top, int width, int height) const {
    const int x = (*this)(left);
    const int y = (*this)(top);
    // At factor 1.25, left 10 and width 10 give edges 13 and 25, so the width is 12. Rounding the
    // width by itself would give 13 and overlap a neighbour starting at 20.
    return QRect(x, y, (*this)(left + width) - x, (*this)(top + height) - y);
}

QSize FormScale::Size(int width, int height) const {
    return {(*this)(width), (*this)(height)};
}

void FormScale::Place(QWidget* widget, int left, int top, int width, int height) const {
    widget->setGeometry(Rect(left, top, width, height));
}

void FormScale::PlaceAt(QWidget* widget, int left, int top) const {
    widget->adjustSize();
    widget->move((*this)(left), (*this)(top));
}

void FormScale::FixClientSize(QWidget* window, int width, int height) const {
    window->setFixedSize(Size(width, height));
}

}  // namespace platform
