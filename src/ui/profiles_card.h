#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace pressiva::ui {

class SettingsForm;

// The left card: the list of stored profiles with Save, Save As and Delete, over the settings
// form of the profile being edited. The list and the buttons only announce what the user did;
// the window decides what it means for the store.
class ProfilesCard : public QFrame {
    Q_OBJECT

public:
    explicit ProfilesCard(QWidget* parent);

    SettingsForm* form() const { return form_; }

    // The name the list shows.
    QString active_name() const;
    // Shows `name`, whose entry is at `index`; -1: the name over no entry.
    void show_active(const QString& name, int index);
    // Replaces the list's entries; this is no pick.
    void set_profiles(const QStringList& profiles);
    // Lists `name` at `index`; the entry shown stays the same.
    void insert_profile(int index, const QString& name);
    // Takes the entry at `index` off the list.
    void remove_profile(int index);
    // The list, its buttons and the settings form; the captions stay as they are.
    void set_inputs_enabled(bool enabled);
    // Opens the list, as a click on it would; nothing while it is locked.
    void open_list();

signals:
    void profile_picked();
    void save_requested();
    void save_as_requested();
    void delete_requested();

private:
    QComboBox* profile_combo_ = nullptr;
    QPushButton* save_btn_ = nullptr;
    QPushButton* save_as_btn_ = nullptr;
    QPushButton* delete_btn_ = nullptr;
    SettingsForm* form_ = nullptr;
};

} // namespace pressiva::ui
