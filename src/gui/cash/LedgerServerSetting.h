#pragma once

#include "LedgerDatabase.h"

#include <QString>

class QWidget;

// The ledger on the club server, as this computer's user chose it in "Datenordner …". The
// password is never among the settings: it is asked at start or kept in the desktop's keyring.
struct LedgerServerChoice {
    bool Used = false;
    LedgerServer Server;
    bool RememberPassword = false;
};

LedgerServerChoice ChosenLedgerServer();
bool SetChosenLedgerServer(const LedgerServerChoice& choice, QString* error);

// At start: with a server chosen, its password from the keyring or asked, and every ledger of
// this run is then on the server. Never falls back to the folder's file: that would split the
// club's books in two.
void UseChosenLedgerServer(QWidget* parent);

// The password as the desktop's keyring keeps it for the server; empty when there is none.
QString PasswordFromKeyring(const LedgerServer& server);
bool StorePasswordInKeyring(const LedgerServer& server, const QString& password, QString* error);
bool RemovePasswordFromKeyring(const LedgerServer& server);
