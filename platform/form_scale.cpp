#include "platform/form_scale.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

FormScale::FormScale(const DesignFont& design, const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double width = metrics.horizontalAdvance(letters) / static_cast<double>(letters.size());
    factor_ = std::max(width / design.averageCharWidth, metrics.height() / design.height);
}

int FormScale::operator()(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * factor_));
}

QRect FormScale::Rect(int left, int top, int width, int height) const {
    const int x = (*this)(left);
    const int y = (*this)(top);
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

int CaptionWidth(const QWidget& window, const QString& caption) {
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Window managers draw the icon and three buttons about a line high each, with gaps, and
    // their title font may be a size larger than the program's.
    return metrics.horizontalAdvance(caption) * 5 / 4 + 8 * metrics.height();
}

void SetFixedFormCaption(QWidget* window, const QString& caption) {
    window->setWindowTitle(caption);
    const char* const kOwnWidth = "suiteOwnWidth";
    const char* const kShift = "suiteCaptionShift";
    if (!window->property(kOwnWidth).isValid()) window->setProperty(kOwnWidth, window->width());
    const int own = window->property(kOwnWidth).toInt();
    const int width = std::max(own, CaptionWidth(*window, caption));
    const int shift = (width - own) / 2;
    const int moved = shift - window->property(kShift).toInt();
    if (moved != 0) {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move(child->pos() + QPoint(moved, 0));
        window->setProperty(kShift, shift);
    }
    if (width != window->width()) window->setFixedSize(width, window->height());
}

}  // namespace platform
