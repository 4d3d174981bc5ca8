/*
 * Shows the new-profile model as a form and sends the user's choices back to it. Data runs in a
 * circle: a widget calls a setter, the model emits changed(), and follow() writes the state into
 * the widgets again. The circle ends because the combo box reports only choices made by the user
 * and the model's setters ignore an equal value. Create asks the model and closes the sheet only
 * if that succeeds.
 */
#include "windows/main/sheets/new_profile_sheet.h"

#include "ui/style/elided_combo_box.h"
#include "ui/style/plain_text.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"
#include "windows/main/sheets/draft_editor.h"
#include "windows/main/sheets/new_profile_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using window_style::Tone;

} // namespace

NewProfileSheet::NewProfileSheet(NewProfileModel& model, QWidget* parent)
    : QDialog(parent), m_model(model),
      m_editor(new DraftEditor(m_model.draft(),
                               {u"New Profile"_s,
                                u"A fully separate Claude: its own sign-in, chats, agents, memory and storage."_s,
                                u"Name (e.g. Work, Client, Personal)"_s},
                               this)),
      m_startFrom(new ElidedComboBox(this)), m_copyOptions(new QWidget(this)),
      m_copyPlugins(new QCheckBox(u"Also copy plugins and marketplaces"_s, m_copyOptions)),
      m_copyExtensions(new QCheckBox(u"Also copy Desktop extensions"_s, m_copyOptions)),
      m_error(window_style::makeLabel(QString(), window_style::callout(font()), Tone::primary, this)),
      m_create(new QPushButton(u"Create"_s, this)) {
    setObjectName(u"newProfileSheet"_s);
    setWindowTitle(u"New Profile"_s);
    setFixedWidth(440);

    m_startFrom->setObjectName(u"startFrom"_s);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(new QLabel(u"Start from"_s, this));
    startRow->addWidget(m_startFrom, 1);
    // activated fires for the user's choice only, so the index that follow() sets does not come
    // back as a new choice. The blank entry gives an invalid variant and so clears the source.
    connect(m_startFrom, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_startFrom->itemData(index);
        m_model.setCopyFrom(id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
    });

    m_copyPlugins->setObjectName(u"copyPlugins"_s);
    m_copyExtensions->setObjectName(u"copyExtensions"_s);
    // toggled also fires when follow() ticks a box; the setter then finds its own value and
    // returns.
    connect(m_copyPlugins, &QCheckBox::toggled, &m_model, &NewProfileModel::setCopyPlugins);
    connect(m_copyExtensions, &QCheckBox::toggled, &m_model, &NewProfileModel::setCopyExtensions);
    auto* note = window_style::makeLabel(
        u"Copies settings, CLAUDE.md, agents, skills, commands, hooks, MCP config, plugins (with paths rewritten) "
        u"and extensions. Never chats, memory, history, sign-in or extension keys."_s,
        window_style::caption(font()), Tone::secondary, m_copyOptions);
    note->setWordWrap(true);
    // The boxes and the note share one parent widget, so follow() shows or hides the three
    // together.
    auto* options = new QVBoxLayout(m_copyOptions);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(16);
    options->addWidget(m_copyPlugins);
    options->addWidget(m_copyExtensions);
    options->addWidget(note);

    m_error->setObjectName(u"createError"_s);
    m_error->setWordWrap(true);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, text_colours::errorText(errorPalette));
    m_error->setPalette(errorPalette);

    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    // Cancel must not become the default button when it takes the focus: Enter there still means
    // Create.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_create->setObjectName(u"createButton"_s);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &NewProfileSheet::create);
    // Create was built in the initializer list, before Cancel, so construction order alone would
    // put it first for the Tab key; these calls place Cancel between the last box and Create.
    setTabOrder(m_copyExtensions, cancel);
    setTabOrder(cancel, m_create);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_create);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->addWidget(m_editor);
    column->addLayout(startRow);
    column->addWidget(m_copyOptions);
    column->addWidget(m_error);
    column->addLayout(buttons);
    // The sheet opens with the name field taking the keys.
    m_editor->nameField()->setFocus();

    connect(&m_model, &NewProfileModel::changed, this, &NewProfileSheet::follow);
    // The editor shows or hides its groups after the model's change has reached this sheet.
    connect(m_editor, &DraftEditor::groupsShownChanged, this, [this] { fitSheetHeight(*this); });
    follow();
}

void NewProfileSheet::follow() {
    const auto sources = m_model.sources();
    bool same = m_startFrom->count() == sources.size();
    for (int i = 0; same && i < sources.size(); ++i)
        same = m_startFrom->itemText(i) == sources.at(i).title && m_startFrom->itemData(i).toUuid() == sources.at(i).id;
    if (!same) {
        m_startFrom->clear();
        for (const auto& source : sources) {
            // The blank entry stores an invalid variant rather than a null id, which is what the
            // activated handler tests for.
            m_startFrom->addItem(source.title, source.id ? QVariant(*source.id) : QVariant());
            // A long name shows shortened, in the button and in its list: the tooltip has it whole.
            m_startFrom->setItemData(m_startFrom->count() - 1, plainToolTip(source.title), Qt::ToolTipRole);
        }
    }
    // An id that is not in the list leaves 0, the blank entry. With Blank, A and B listed and B as
    // the source, chosen becomes 2.
    int chosen = 0;
    for (int i = 0; i < sources.size(); ++i) {
        if (sources.at(i).id == m_model.copyFrom())
            chosen = i;
    }
    m_startFrom->setCurrentIndex(chosen);
    m_copyOptions->setVisible(m_model.copyFrom().has_value());
    m_copyPlugins->setChecked(m_model.copyPlugins());
    m_copyExtensions->setChecked(m_model.copyExtensions());
    m_error->setText(m_model.error().value_or(QString()));
    // The label is hidden without an error, so that it takes no room in the column.
    m_error->setVisible(m_model.error().has_value());
    m_create->setEnabled(m_model.canCreate());
    // The height is fitted last, once the parts above are shown or hidden.
    fitSheetHeight(*this);
}

// After a failed creation the sheet stays open with the typed values; the model has by then
// emitted changed(), and follow() has shown the message.
void NewProfileSheet::create() {
    if (m_model.create())
        accept();
}

} // namespace quorvel
