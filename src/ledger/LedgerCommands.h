#pragma once

#include "CommandLine.h"

#include <vector>

// The cash book's exports on the command line, for backups and spreadsheets:
//   kegloria --kassenbuch-csv YEAR [FOLDER]   Datum;Text;Einnahme;Ausgabe;Bestand
//   kegloria --offene-betraege [FOLDER]       Mitglied;Fällig;Bezahlt;Offen
//   kegloria --mitgliedskonto NAME [FOLDER]  Datum;Buchung;Fällig;Bezahlt;Saldo
// All only read the ledger; without FOLDER the data folder.
std::vector<ExtraCommand> LedgerCommands();
