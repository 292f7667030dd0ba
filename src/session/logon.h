#pragma once

#include "session/dhirdb.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TluRegistry;
namespace platform {
class SecretStore;
}

// The logon behind the logon dialog: connection profiles, the field checks and the retry.
// The dialog and its messages come in through LogonPrompter, so tests drive it without a
// window.

// Texts of the logon shown to the user.
namespace LogonText {
inline const QString NoDataSource =
    QStringLiteral("ODBCデータソースが設定されていません。\r\n設定方法についてはインストーラー付属"
                   "の\r\nReadme.doc "
                   "をご覧ください。");
inline const QString EnterField = QStringLiteral("%sを入力して下さい。");
inline const QString FieldUser = QStringLiteral("ユーザー名");
inline const QString FieldDatabase = QStringLiteral("データベース");
inline const QString FieldServer = QStringLiteral("サーバー");
inline const QString FieldPort = QStringLiteral("ポート");
inline const QString PasswordNotKept = QStringLiteral(
    "パスワードを保管できるキーチェーンがないため、接続先リストのパスワードは保存されません。");
} // namespace LogonText

// One saved connection profile: sub-key Key ("DB000", ...) of "DATABASE".
struct ConnectionProfile
{
    QString Key;
    QString UserID;
    QString Database;
    QString Password;
    QString Server;
    QString Port;
    bool operator==(const ConnectionProfile &) const = default;
};

// The list order: the names of sort that are still keys, then the other keys as given.
QStringList OrderProfileKeys(const QStringList &sort, const QStringList &keys);
// "DB" + the lowest three-digit number from 000 up that no key uses (compared ignoring case).
QString LowestFreeProfileKey(const QStringList &keys);

// Profiles and last-used values under the settings key "DATABASE"; profile passwords live
// in the secret store under "DATABASE/<key>", never in the settings.
class ProfileStore
{
public:
    ProfileStore(TluRegistry &registry, platform::SecretStore &secrets);

    // The profiles in list order; a password that cannot be read is empty.
    QList<ConnectionProfile> Load();
    // User, data source, server and port of the last logon; false when there are none.
    bool ReadLastValues(LogonValues &values);
    // Removes the profile's key and its password. The order value is left as it is.
    void DeleteProfile(const QString &key);
    // After a successful logon: the last-used values (no password), the list order, and,
    // with addToList, the profile of this user (exact) and data source (ignoring case),
    // created under the lowest free key when there is none. Returns false when the
    // password could not be kept (the profile then keeps none).
    bool SaveAfterLogon(const LogonValues &values, const QList<ConnectionProfile> &rows,
                        bool addToList);

    static QString SecretKey(const QString &profileKey);

private:
    bool writePassword(const QString &key, const QString &password);

    TluRegistry &m_registry;
    platform::SecretStore &m_secrets;
};

// The state of the logon dialog: its five fields, the check box, the data sources and the
// profile rows. The dialog shows it and hands user actions to it.
class LogonForm
{
public:
    LogonValues Fields;
    bool Save = false; // "接続先リストに登録する"
    QStringList DataSources;
    QList<ConnectionProfile> Rows;

    // Fills the rows from the store and, when a row matches the fields (user, data source,
    // server and port, ignoring case), copies its password into the password field.
    void LoadRows(ProfileStore &store);
    // Copies the row's values into the fields.
    void SelectRow(int row);
    bool CanMoveUp(int row) const { return row > 0 && row < Rows.size(); }
    bool CanMoveDown(int row) const { return row >= 0 && row + 1 < Rows.size(); }
    void MoveUp(int row);
    void MoveDown(int row);
    // Deletes the profile at once (settings and secret store) and drops its row.
    void DeleteRow(int row, ProfileStore &store);

    // The connect button is enabled only with a user ID and a password.
    bool CanConnect() const { return !Fields.UserID.isEmpty() && !Fields.Password.isEmpty(); }
    // Trims the fields but the password (blanks may belong to it), then returns the warning
    // for the first empty one of user, data source, server and port; empty when the dialog
    // may close.
    QString Check();
};

// The questions of the logon to the user.
class LogonPrompter
{
public:
    virtual ~LogonPrompter() = default;
    // Shows the dialog on the form until the user confirms (true) or cancels (false).
    virtual bool ShowDialog(LogonForm &form) = 0;
    virtual void Warning(const QString &text) = 0;
    // The standard error box with a failure's message.
    virtual void ShowError(const QString &text) = 0;
    virtual void Information(const QString &text) = 0;
};

// Opens a session for the values (the object list window is created); throws on failure,
// EAbort when the user has already been told.
using SessionOpener = std::function<void(const LogonValues &)>;

// A logon request: the dialog empty (no user) or pre-filled, shown unless autoConnect.
struct LogonRequest
{
    QString DataSource;
    QString User;
    bool AutoConnect = false;
    QString Port;
    QString Server;
    QString Password;
};

// The logon: fills the form, asks, opens the session and saves the profiles. A failed
// connection shows its error and asks again with the values typed. Returns whether a
// session was opened.
bool RunLogon(const LogonRequest &request, LogonPrompter &prompter, const SessionOpener &open,
              ProfileStore &store,
              const std::function<QStringList()> &dataSources = HiRDBDataSourceNames);
