// A dialog of the tests whose modal showing is answered by a script: the script sets the
// dialog's fields as a user would and returns the dialog's result. The dialog is never
// shown; without a script it is cancelled.
#pragma once

#include <QDialog>

#include <functional>

namespace platform::testing {

// `Dialog` runs its modal showing through a virtual `int ShowModal()`.
template <class Dialog>
class ScriptedDialog : public Dialog {
public:
    std::function<int(ScriptedDialog&)> script;

protected:
    int ShowModal() override { return script ? script(*this) : QDialog::Rejected; }
};

}  // namespace platform::testing
