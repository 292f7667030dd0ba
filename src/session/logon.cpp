/*
 * Keeps the saved connection profiles and runs the logon. ProfileStore maps each profile to a
 * subkey of DATABASE in the settings registry, keeps its password in the platform secret store,
 * and also keeps the last values and the list order. LogonForm is the in-memory state that the
 * dialog edits. RunLogon builds a form, shows it through a LogonPrompter, calls the opener, and
 * saves through the store only after the open succeeds.
 */
#include "session/logon.h"

#include "base/luregistry.h"
#include "platform/keychain.h"
#include "session/sessionwork.h"

namespace {

const QString kDatabaseKey = QStringLiteral("DATABASE");
const QString kCRLF = QStringLiteral("\r\n");

// The registry path of a profile uses a backslash; SecretKey builds the secret store name with a
// slash instead.
QString profilePath(const QString &key)
{
    return kDatabaseKey + u'\\' + key;
}

} // namespace

// Each Sort name takes the first key equal to it, ignoring case, that is not yet taken; names with
// no key are skipped, and unnamed keys follow in their given order. Example: sort {db001, DB000,
// DB001} with keys {DB000, DB001, DB002} gives DB001, DB000, DB002.
QStringList OrderProfileKeys(const QStringList &sort, const QStringList &keys)
{
    QStringList out;
    for (const QString &name : sort) {
        for (const QString &key : keys) {
            if (key.compare(name, Qt::CaseInsensitive) == 0 && !out.contains(key)) {
                out.append(key);
                break;
            }
        }
    }
    for (const QString &key : keys) {
        if (!out.contains(key))
            out.append(key);
    }
    return out;
}

QString LowestFreeProfileKey(const QStringList &keys)
{
    // Tries DB000, DB001 and so on, returning the first name not used in any case, so a deleted
    // profile's name is reused. Example: keys {DB000, db001, DB003} give DB002.
    for (int n = 0;; ++n) {
        const QString candidate = QStringLiteral("DB%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!keys.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

// ---- store ----

ProfileStore::ProfileStore(TluRegistry &registry, platform::SecretStore &secrets)
    : m_registry(registry)
    , m_secrets(secrets)
{}

QString ProfileStore::SecretKey(const QString &profileKey)
{
    return kDatabaseKey + u'/' + profileKey;
}

QList<ConnectionProfile> ProfileStore::Load()
{
    QList<ConnectionProfile> out;
    if (!m_registry.OpenKey(kDatabaseKey, false))
        return out;
    const QStringList keys = m_registry.GetKeyNames();
    QStringList sort;
    // Sort is written with CRLF after each name; splitting on \n and trimming drops the \r and any
    // blank lines.
    for (const QString &line :
         m_registry.ReadStringDef(QStringLiteral("Sort"), QString()).split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            sort.append(name);
    }
    for (const QString &key : OrderProfileKeys(sort, keys)) {
        // A key that cannot be opened is left out, and the rest still load.
        if (!m_registry.OpenKey(profilePath(key), false))
            continue;
        ConnectionProfile p;
        p.Key = key;
        p.UserID = m_registry.ReadStringDef(QStringLiteral("UserID"), QString());
        // Profiles keep the data source under DataBase, while the last values use Database.
        p.Database = m_registry.ReadStringDef(QStringLiteral("DataBase"), QString());
        p.Server = m_registry.ReadStringDef(QStringLiteral("Server"), QString());
        p.Port = m_registry.ReadStringDef(QStringLiteral("Port"), QString());
        {
            // The keychain answers through an event loop: nothing may close under the wait.
            const SessionWorkScope wait(nullptr, nullptr);
            p.Password = m_secrets.read(SecretKey(key)).value_or(QString());
        }
        out.append(p);
    }
    m_registry.CloseKey();
    return out;
}

// The last values carry no password, so the caller's Password stays as it was. Without the
// DATABASE key, false is returned and nothing changes.
bool ProfileStore::ReadLastValues(LogonValues &values)
{
    if (!m_registry.OpenKey(kDatabaseKey, false))
        return false;
    values.UserID = m_registry.ReadStringDef(QStringLiteral("UserID"), QString());
    values.Database = m_registry.ReadStringDef(QStringLiteral("Database"), QString());
    values.Server = m_registry.ReadStringDef(QStringLiteral("Server"), QString());
    values.Port = m_registry.ReadStringDef(QStringLiteral("Port"), QString());
    m_registry.CloseKey();
    return true;
}

void ProfileStore::DeleteProfile(const QString &key)
{
    if (key.isEmpty())
        return;
    m_registry.DeleteKey(profilePath(key));
    m_secrets.remove(SecretKey(key));
}

bool ProfileStore::writePassword(const QString &key, const QString &password)
{
    // A password written by an older layout never stays in the settings.
    m_registry.DeleteValue(QStringLiteral("Password"));
    const SessionWorkScope wait(nullptr, nullptr);
    // An empty password removes any saved one and counts as kept.
    if (password.isEmpty()) {
        m_secrets.remove(SecretKey(key));
        return true;
    }
    if (m_secrets.write(SecretKey(key), password))
        return true;
    // A failed write also removes the old secret, so no stale password is left for the profile.
    m_secrets.remove(SecretKey(key));
    return false;
}

bool ProfileStore::SaveAfterLogon(const LogonValues &values, const QList<ConnectionProfile> &rows,
                                  bool addToList)
{
    // The last values are written on every successful logon, without the password.
    m_registry.OpenKey(kDatabaseKey, true);
    m_registry.WriteString(QStringLiteral("UserID"), values.UserID);
    m_registry.WriteString(QStringLiteral("Database"), values.Database);
    m_registry.WriteString(QStringLiteral("Server"), values.Server);
    m_registry.WriteString(QStringLiteral("Port"), values.Port);
    QStringList order;
    for (const ConnectionProfile &row : rows)
        order.append(row.Key);
    // Sort is built from the rows before any new profile is created, so a new key is not named in
    // it and Load places it at the end. An empty row list writes an empty value.
    m_registry.WriteString(QStringLiteral("Sort"),
                           order.isEmpty() ? QString() : order.join(kCRLF) + kCRLF);
    if (!addToList) {
        m_registry.CloseKey();
        return true;
    }

    QString key;
    // An existing profile matches on the exact user and on the data source with case ignored. Its
    // stored UserID and DataBase keep their spelling; only server, port and password are
    // rewritten.
    for (const ConnectionProfile &row : rows) {
        if (row.UserID == values.UserID &&
            row.Database.compare(values.Database, Qt::CaseInsensitive) == 0) {
            key = row.Key;
            break;
        }
    }
    const bool isNew = key.isEmpty();
    if (isNew)
        key = LowestFreeProfileKey(m_registry.GetKeyNames());
    m_registry.OpenKey(profilePath(key), true);
    if (isNew) {
        m_registry.WriteString(QStringLiteral("UserID"), values.UserID);
        m_registry.WriteString(QStringLiteral("DataBase"), values.Database);
    }
    m_registry.WriteString(QStringLiteral("Server"), values.Server);
    m_registry.WriteString(QStringLiteral("Port"), values.Port);
    // The profile's key is open now, so writePassword deletes any Password value from it. The
    // result tells whether the secret store kept the password.
    const bool kept = writePassword(key, values.Password);
    m_registry.CloseKey();
    return kept;
}

// ---- form ----

void LogonForm::LoadRows(ProfileStore &store)
{
    // The first row that equals the fields in user, data source, server and port, ignoring case,
    // supplies its password; this is how a saved password reaches the last values.
    Rows = store.Load();
    for (const ConnectionProfile &row : std::as_const(Rows)) {
        auto same = [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        };
        if (same(row.UserID, Fields.UserID) && same(row.Database, Fields.Database) &&
            same(row.Server, Fields.Server) && same(row.Port, Fields.Port)) {
            Fields.Password = row.Password;
            break;
        }
    }
}

void LogonForm::SelectRow(int row)
{
    // Rows out of range, including -1, change nothing.
    if (row < 0 || row >= Rows.size())
        return;
    const ConnectionProfile &p = Rows[row];
    Fields.UserID = p.UserID;
    Fields.Database = p.Database;
    Fields.Password = p.Password;
    Fields.Server = p.Server;
    Fields.Port = p.Port;
}

void LogonForm::MoveUp(int row)
{
    if (CanMoveUp(row))
        Rows.swapItemsAt(row, row - 1);
}

void LogonForm::MoveDown(int row)
{
    if (CanMoveDown(row))
        Rows.swapItemsAt(row, row + 1);
}

void LogonForm::DeleteRow(int row, ProfileStore &store)
{
    if (row < 0 || row >= Rows.size())
        return;
    store.DeleteProfile(Rows[row].Key);
    Rows.removeAt(row);
}

QString LogonForm::Check()
{
    // The password is left as is; the other four fields are trimmed in place, whether or not a
    // warning follows.
    Fields.UserID = Fields.UserID.trimmed();
    Fields.Database = Fields.Database.trimmed();
    Fields.Server = Fields.Server.trimmed();
    Fields.Port = Fields.Port.trimmed();
    const std::pair<const QString *, const QString *> checks[] = {
        {&Fields.UserID, &LogonText::FieldUser},
        {&Fields.Database, &LogonText::FieldDatabase},
        {&Fields.Server, &LogonText::FieldServer},
        {&Fields.Port, &LogonText::FieldPort},
    };
    // The first empty field, taken in the order user, data source, server, port, replaces %s in
    // the EnterField text; when all are filled the result is empty.
    for (const auto &[value, name] : checks) {
        if (value->isEmpty())
            return QString(LogonText::EnterField).replace(QStringLiteral("%s"), *name);
    }
    return QString();
}

// ---- the logon ----

bool RunLogon(const LogonRequest &request, LogonPrompter &prompter, const SessionOpener &open,
              ProfileStore &store, const std::function<QStringList()> &dataSources)
{
    LogonRequest current = request;
    for (;;) {
        LogonForm form;
        // Without a user in the request, the last saved values are used, and the password stays
        // empty until LoadRows finds a matching row.
        if (!current.User.isEmpty()) {
            form.Fields.UserID = current.User.trimmed();
            form.Fields.Password = current.Password;
            form.Fields.Database = current.DataSource.trimmed();
            form.Fields.Server = current.Server.trimmed();
            form.Fields.Port = current.Port.trimmed();
        } else {
            store.ReadLastValues(form.Fields);
        }
        form.DataSources = dataSources();
        if (form.DataSources.isEmpty())
            prompter.Warning(LogonText::NoDataSource);
        form.LoadRows(store);

        // Only the first pass can skip the dialog, because every retry sets AutoConnect to false.
        if (!current.AutoConnect && !prompter.ShowDialog(form))
            return false;

        try {
            open(form.Fields);
        } catch (const EAbort &) {
            return false;
        } catch (const ELuError &e) {
            // The message is shown and the logon starts over with the values just tried, so the
            // dialog opens again holding them; if the user is empty, the retry falls back to the
            // last saved values.
            prompter.ShowError(e.message());
            current = LogonRequest{form.Fields.Database, form.Fields.UserID, false,
                                   form.Fields.Port,     form.Fields.Server, form.Fields.Password};
            continue;
        } catch (const std::exception &e) {
            prompter.ShowError(QString::fromUtf8(e.what()));
            current = LogonRequest{form.Fields.Database, form.Fields.UserID, false,
                                   form.Fields.Port,     form.Fields.Server, form.Fields.Password};
            continue;
        }
        // takeKeychainWarning is asked only when the password was not kept. The logon counts as
        // done either way.
        if (!store.SaveAfterLogon(form.Fields, form.Rows, form.Save) &&
            platform::takeKeychainWarning())
            prompter.Information(LogonText::PasswordNotKept);
        return true;
    }
}
