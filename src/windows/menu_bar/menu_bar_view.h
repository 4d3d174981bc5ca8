#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class FooterRow;
class MenuBarModel;
class MenuBarRowView;

// The window that drops down from the menu-bar item: the product name and the running count, the profiles, and a
// footer to open or quit them all, keep the machine awake, manage profiles, open the settings and quit the app.
// Everything it shows and does comes from the model.
class MenuBarView final : public QWidget {
    Q_OBJECT

public:
    // The list grows with its rows up to this height, then scrolls.
    static constexpr int maxListHeight = 340;

    explicit MenuBarView(MenuBarModel& model, QWidget* parent = nullptr);

    // The rows in the order shown.
    QList<MenuBarRowView*> rowViews() const;

protected:
    void hideEvent(QHideEvent* event) override;

signals:
    // The view's height changed with its content, so a popup showing it can fit itself again.
    void contentResized();

private:
    void reload();
    QWidget* buildHeader();
    QWidget* buildFooter();
    void rebuildKeepAwakeMenu();

    MenuBarModel& m_model;
    QWidget* m_runningCount;
    QLabel* m_runningText;
    QScrollArea* m_list;
    QWidget* m_listContent;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_emptyText;
    QWidget* m_emptyInset;
    QHash<QUuid, MenuBarRowView*> m_rows;
    QPushButton* m_openAll;
    QPushButton* m_quitAll;
    FooterRow* m_keepAwake;
    QMenu* m_keepAwakeMenu;
};

} // namespace quorvel
