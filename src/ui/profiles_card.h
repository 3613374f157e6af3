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
    ProfilesCard(const QStringList& profiles, const QString& active, QWidget* parent);

    SettingsForm* form() const { return form_; }
    QComboBox* profile_list() const { return profile_combo_; }
    QPushButton* save_button() const { return save_btn_; }
    QPushButton* save_as_button() const { return save_as_btn_; }
    QPushButton* delete_button() const { return delete_btn_; }

    QString active_name() const;
    // Shows `name`: its entry when listed, otherwise the name over no entry.
    void set_active_name(const QString& name);
    // Replaces the list's entries and keeps the name it showed; this is no pick. `profiles`
    // are in code point order, as the store lists them.
    void set_profiles(const QStringList& profiles);
    // Lists one more profile in its place in that order and keeps the name shown; a name
    // already listed changes nothing.
    void add_profile(const QString& name);
    // Takes `name` off the list and keeps the name shown; an unlisted name changes nothing.
    void remove_profile(const QString& name);
    // The listed names, in the list's order.
    const QStringList& profiles() const { return profiles_; }

signals:
    void profile_picked();
    void save_requested();
    void save_as_requested();
    void delete_requested();

private:
    // Where `name` is or would go in profiles_.
    qsizetype place_of(const QString& name) const;

    QStringList profiles_;
    QComboBox* profile_combo_ = nullptr;
    QPushButton* save_btn_ = nullptr;
    QPushButton* save_as_btn_ = nullptr;
    QPushButton* delete_btn_ = nullptr;
    SettingsForm* form_ = nullptr;
};

} // namespace pressiva::ui
