// Lists of the most recently used texts (directories, file names, sheet files), kept in a
// section of a settings file and optionally mirrored as numbered entries at the end of a menu.
#pragma once

#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QActionGroup;

#include "platform/profile_file.h"

namespace common {

// The behaviour in which the programs' history lists differ. A program picks its variant once;
// the code is the same for all of them.
struct THistoryVariant {
    bool autoUpdate;           // combo box: leaving the field adds its text (start value)
    bool eraseSection;         // combo box: erase the section before writing (start value)
    bool blankAsQuestionMark;  // one blank is stored as "?" and "?" read back as one blank
    bool checksMenuItems;      // RadioItems, Current and the check mark of a chosen entry

    // The text printer: everything.
    static constexpr THistoryVariant Lettrun() { return {true, false, true, true}; }
    // The PostScript printer and the launcher: fields never add on leaving, sections are
    // never erased, a blank entry is written as it is, menu entries are never checked.
    static constexpr THistoryVariant Dorrith() { return {false, false, false, false}; }
    static constexpr THistoryVariant Kestawel() { return Dorrith(); }
    // The composer: a list in a menu, saved over an erased section.
    static constexpr THistoryVariant Collavo() { return {false, true, false, false}; }
};

// Most recent entry first, no empty entry, no duplicates of the entry just added, at most
// MaxItems entries. Texts compare without regard to letter case.
class THistoryList : public QStringList {
public:
    using SelectHandler = std::function<void(QObject* sender, const QString& entry)>;

    explicit THistoryList(THistoryVariant variant = THistoryVariant::Lettrun());
    virtual ~THistoryList();
    THistoryList(const THistoryList&) = delete;
    THistoryList& operator=(const THistoryList&) = delete;

    const THistoryVariant& Variant() const { return variant_; }

    // `links`: how a settings file that is a symbolic link is treated (see ProfileFile).
    void LoadFromIni(const QString& fileName, const QString& section,
                     platform::ProfileLinks links = platform::ProfileLinks::Follow);
    // The whole list (and the erasing of the section) goes to disk as one replace of the
    // file: a kill while saving leaves the old list or the new one.
    void SaveToIni(const QString& fileName, const QString& section, bool erase,
                   platform::ProfileLinks links = platform::ProfileLinks::Follow);
    // The same into a file that may be in the middle of an update of its owner (the
    // settings a window writes when it closes), which then commits everything at once.
    void SaveToIni(platform::ProfileFile& ini, const QString& section, bool erase);
    void AddEntry(const QString& text);
    void RemoveEntry(const QString& text);
    void SetMenu(QMenu* menu);
    // The bytes `entry` stands for: those it was loaded from (a name that is no UTF-8 is
    // shown in Windows-1252 and written back as it was), else its UTF-8.
    std::string Bytes(const QString& entry) const;
    // Makes `entry` stand for `bytes` (a name that came from elsewhere as bytes).
    void SetBytes(const QString& entry, const std::string& bytes);

    int MaxItems() const { return maxItems_; }
    // Values outside 1..100 are ignored; the menu is not rebuilt.
    void SetMaxItems(int n);

    // The handler of every history entry of the menu: reports the chosen entry to OnSelect.
    // A caption whose number cannot be read raises std::invalid_argument.
    virtual void MenuClick(QAction* sender);

    QMenu* Menu() const { return menu_; }
    int MenuFixed() const { return menuFixed_; }
    QStringList* Lines = nullptr;
    int LinesFixed = 0;
    SelectHandler OnSelect;
    bool RadioItems = false;
    QString Current;

private:
    int IndexOfText(const QString& text) const;
    void ClearMenu();
    void FillMenu();
    void ClearLines();
    void FillLines();

    THistoryVariant variant_;
    // Entries loaded from bytes that are no UTF-8, by the text they are shown as.
    QHash<QString, std::string> bytes_;
    QPointer<QMenu> menu_;
    int menuFixed_ = 0;
    int maxItems_ = 15;
    QActionGroup* group_ = nullptr;
    // Context of the menu connections: they end with the list.
    std::unique_ptr<QObject> context_;
};

// The menu caption of entry `index` (from 0): "&" + index + 1 in upper-case hexadecimal,
// a blank, the entry.
QString HistoryMenuCaption(int index, const QString& entry);

// An editable combo box whose drop-down list is a history list that loads itself from a
// settings file and writes itself back when the box is destroyed.
class THistoryCombo : public QComboBox {
    Q_OBJECT

public:
    explicit THistoryCombo(QWidget* parent = nullptr,
                           THistoryVariant variant = THistoryVariant::Lettrun());
    ~THistoryCombo() override;

    THistoryList& History() { return *list_; }
    const THistoryList& History() const { return *list_; }

    void AddEntry(const QString& text);
    void UpdateItems();
    void SetIniFile(const QString& fileName, const QString& section);
    // Writes the list into `ini` now (as the destructor would, usually inside the form's
    // update of the same file) and leaves nothing for the destructor to write.
    void SaveInto(platform::ProfileFile& ini);
    // The end of setting up by the form: loads when both file and section are known.
    void Loaded();

    bool AutoUpdate = true;
    bool EraseSection = false;
    int MaxItems() const { return list_->MaxItems(); }
    void SetMaxItems(int n) { list_->SetMaxItems(n); }
    QString IniFileName;
    QString IniSection;
    // Set before SetIniFile: Refuse neither reads nor writes the list through a link.
    platform::ProfileLinks IniLinks = platform::ProfileLinks::Follow;

    void showPopup() override;

signals:
    // The input focus has left the field (the form's exit handler).
    void Exit();
    // The user edited the text, or picked an entry of the list that put another text into
    // the field. Leaving the field, or Enter, on a text that matches an entry is no pick.
    void Change();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Activated(int index);

    std::unique_ptr<THistoryList> list_;
    // The text before the user's last pick could start (popup, keys, wheel).
    QString textBeforePick_;
    // Set while the field finishes editing: the combo box then activates a matching entry
    // by itself.
    bool finishing_ = false;
};

}  // namespace common
