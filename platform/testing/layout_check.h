// Looks at a window the way a user does: every caption fits its control, no control reaches
// out of its parent, no two controls lie on each other. Also saves the window as a PNG, so a
// person can look at it too.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace testing_support {

inline std::string Name(const QWidget* w) {
    const QString name = w->objectName().isEmpty()
                             ? QString::fromLatin1(w->metaObject()->className())
                             : w->objectName();
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) text = group->title();
    return (text.isEmpty() ? name : name + " \"" + text + "\"").toStdString();
}

// The width a control needs to show its caption whole.
inline int NeededWidth(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return fm.horizontalAdvance(button->text().remove('&')) + icon + 8;
    }
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return fm.horizontalAdvance(group->title().remove('&')) + 16;
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QRadioButton*>(w))
        return w->sizeHint().width();
    return 0;
}

inline int NeededHeight(const QWidget* w) {
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QRadioButton*>(w))
        return w->fontMetrics().height();
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        return w->fontMetrics().height() + 4;
    return 0;
}

// Frames drawn around others on purpose are not counted as lying on them.
inline bool IsBackground(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) == QLatin1String("QFrame");
}

// Problems as readable lines; `allowedOverlaps` holds pairs of object names that may overlap.
inline std::vector<std::string> LayoutProblems(
    const QWidget* window, const QSet<QPair<QString, QString>>& allowedOverlaps = {}) {
    std::vector<std::string> problems;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (const QWidget* w : all) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        const QWidget* parent = w->parentWidget();
        // Parts of compound controls (the edit of a combo box, a list's viewport) are theirs.
        if (qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractSpinBox*>(parent) ||
            qobject_cast<const QAbstractScrollArea*>(parent) ||
            qobject_cast<const QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr))
            continue;
        if (!parent->rect().contains(w->geometry()))
            problems.push_back(Name(w) + " reaches out of " + Name(parent));
        if (NeededWidth(w) > w->width())
            problems.push_back(Name(w) + " clipped: needs " + std::to_string(NeededWidth(w)) +
                               " px, has " + std::to_string(w->width()));
        if (NeededHeight(w) > w->height())
            problems.push_back(Name(w) + " too low: needs " + std::to_string(NeededHeight(w)) +
                               " px, has " + std::to_string(w->height()));
        if (IsBackground(w)) continue;
        for (const QWidget* other : all) {
            if (other <= w || other->parentWidget() != parent || !other->isVisibleTo(window) ||
                IsBackground(other))
                continue;
            if (allowedOverlaps.contains({w->objectName(), other->objectName()}) ||
                allowedOverlaps.contains({other->objectName(), w->objectName()}))
                continue;
            if (w->geometry().intersects(other->geometry()))
                problems.push_back(Name(w) + " overlaps " + Name(other));
        }
    }
    return problems;
}

// The folder the tests' pictures of windows go to: $SUITE_PNG_DIR, else test-pictures/ in the
// build (never the temporary folder, which the tests leave as they found it).
inline QString PictureDir() {
    QString dir = qEnvironmentVariable("SUITE_PNG_DIR");
#ifdef SUITE_PICTURE_DIR
    if (dir.isEmpty()) dir = QStringLiteral(SUITE_PICTURE_DIR);
#endif
    if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("test-pictures"));
    QDir().mkpath(dir);
    return dir;
}

// Saves `window` as <PictureDir>/<name>.png, enlarged by $SUITE_PNG_SCALE (for looking at
// details); returns the path.
inline QString SaveGrab(QWidget* window, const QString& name) {
    const QString dir = PictureDir();
    const QString path = dir + '/' + name + ".png";
    QCoreApplication::processEvents();  // style changes made while showing take effect
    QPixmap picture = window->grab();
    const int scale = qEnvironmentVariableIntValue("SUITE_PNG_SCALE");
    if (scale > 1) picture = picture.scaled(picture.size() * scale);
    picture.save(path);
    return path;
}

}  // namespace testing_support
