// The one window of a printing program: fixed in size, with a title bar and buttons to
// minimise and close. The form reads its settings when it is made (its FormCreate), sets its
// fields when it is first shown (FormShow) and writes its settings when it goes (FormDestroy,
// run from its destructor through DestroyForm).
#pragma once

#include <QWidget>

namespace common {

class TProgramForm : public QWidget {
public:
    virtual void FormShow() = 0;
    virtual void FormDestroy() = 0;

protected:
    explicit TProgramForm(QWidget* parent);

    // FormShow on the first showing only.
    void showEvent(QShowEvent* event) override;
    // For the form's destructor: FormDestroy, whose errors are only warned about since the
    // program is ending (the settings of this run are lost).
    void DestroyForm() noexcept;

private:
    bool shown_ = false;
};

}  // namespace common
