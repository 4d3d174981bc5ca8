/*
 * Asks for a profile name in a modal dialog that lives on the stack for the length of the call.
 */
#include "windows/main/profile_actions/duplicate_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

using namespace Qt::StringLiterals;

std::optional<QString> askDuplicateName(QWidget* parent, const QString& proposed) {
    QDialog dialog(parent);
    dialog.setObjectName(u"duplicateDialog"_s);
    dialog.setWindowTitle(u"Duplicate Profile"_s);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(u"Duplicate Profile"_s, &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // This label is made without a parent; the layout gives it to the dialog, which then owns it.
    layout->addWidget(new QLabel(u"Copies all data, including sign-in and chats, into an independent profile."_s));
    auto* form = new QFormLayout;
    auto* name = new QLineEdit(proposed, &dialog);
    name->setObjectName(u"duplicateName"_s);
    form->addRow(u"Name"_s, name);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(u"Duplicate"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // The button box only emits signals; these two connections are what close the dialog and set
    // the result of exec().
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // exec() blocks here until then; Escape or closing the window also counts as a rejection.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is returned as typed: a cleared field gives an empty string, not none.
    return name->text();
}

} // namespace quorvel
