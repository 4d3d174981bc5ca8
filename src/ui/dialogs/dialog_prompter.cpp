#include "ui/dialogs/dialog_prompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quorvel {
namespace {

// Without a cancel button Escape closes the box unanswered; the box would otherwise press its only button.
class EscapeCloses final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            static_cast<QDialog*>(watched)->reject();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

DialogPrompter::DialogPrompter(QWidget* window) : m_window(window) {}

int DialogPrompter::ask(const AlertRequest& request) {
    QMessageBox box(m_window);
    box.setObjectName(QStringLiteral("alert"));
    box.setWindowTitle(QApplication::applicationName());
    box.setText(request.message);
    box.setInformativeText(request.informativeText);
    // Names and paths in the texts read as they are: setTextFormat reaches the first line only, so the explanation's
    // label is set too.
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box.setIcon(request.warning ? QMessageBox::Warning : QMessageBox::Information);
    box.setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);

    QList<QPushButton*> buttons;
    for (int index = 0; index < request.buttons.size(); ++index) {
        const QMessageBox::ButtonRole role =
            index == request.cancelButton ? QMessageBox::RejectRole : QMessageBox::ActionRole;
        QPushButton* button = box.addButton(request.buttons[index], role);
        button->setObjectName(QStringLiteral("alertButton%1").arg(index));
        // Only the default button may take Return, not whichever button has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons.append(button);
    }
    const bool hasDefault = request.defaultButton >= 0 && request.defaultButton < buttons.size();
    if (hasDefault) {
        box.setDefaultButton(buttons[request.defaultButton]);
        buttons[request.defaultButton]->setFocus();
    }
    EscapeCloses escapeCloses;
    if (request.cancelButton >= 0 && request.cancelButton < buttons.size()) {
        box.setEscapeButton(buttons[request.cancelButton]);
        // Without a default, the first focus rests on the safe answer.
        if (!hasDefault)
            buttons[request.cancelButton]->setFocus();
    } else
        box.installEventFilter(&escapeCloses);

    box.exec();
    return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

} // namespace quorvel
