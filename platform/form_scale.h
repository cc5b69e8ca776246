// Turns the pixel positions a form was designed with into widget geometry for the font the
// form really gets, so that captions laid out for the design font are not clipped.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace platform {

// The metrics a form was designed with: the mean advance of the 52 Latin letters and the line
// height, in pixels.
struct DesignFont {
    double averageCharWidth;
    double height;
};

// "System" of 13 pixels, the font of the main forms of Dorrith.
inline constexpr DesignFont kSystemFont13{7.0, 16.0};
// Bold 8-point "MS Sans Serif" (11 pixels), the font of the shared dialogs.
inline constexpr DesignFont kSansSerifBold8{7.0, 13.0};
// Plain 8-point "MS Sans Serif", the font of the viewer's windows.
inline constexpr DesignFont kSansSerif8{6.0, 13.0};

// One factor per window: the larger of the width and the height ratio of the real font to the
// design font, so that both the captions and the controls' texts keep their room. Edges are
// scaled rather than sizes, so neighbouring controls stay flush.
class FormScale {
public:
    FormScale(const DesignFont& design, const QFont& font);
    explicit FormScale(double factor) : factor_(factor) {}

    double Factor() const { return factor_; }
    int operator()(int designPixels) const;

    QRect Rect(int left, int top, int width, int height) const;
    QSize Size(int width, int height) const;

    // Sets the geometry of `widget` from its design place.
    void Place(QWidget* widget, int left, int top, int width, int height) const;
    // Moves a control that sizes itself (a label given only its position) and lets it size.
    void PlaceAt(QWidget* widget, int left, int top) const;
    // Gives a window its design client size and fixes it there.
    void FixClientSize(QWidget* window, int width, int height) const;

private:
    double factor_;
};

// The width a window needs for the window manager to show `caption` whole: the caption in
// the bold title font, and room for the window's icon and its buttons.
int CaptionWidth(const QWidget& window, const QString& caption);

// Sets the caption of a form of fixed size. One too narrow for it grows (and shrinks back to
// its own width for a shorter caption later); its controls move by half the growth, so that
// the form stays centred.
void SetFixedFormCaption(QWidget* window, const QString& caption);

}  // namespace platform
