#pragma once

#include "benchcase.h"

#include <QRegularExpression>

// The cases of a book on a PostgreSQL server, side by side with psql doing the same work on the
// same server (their reference is psql's SQL; Vorn's side gets the book's address for a path).
QList<BenchCase> serverBenchCases();

// Makes a database of its own through the address (a role that may create databases), a book in
// it with N rows of the file cases' content, times the chosen cases as whole processes, and drops
// the database at the end. 0 when every case ran; the table as the file cases print it.
int runServerBench(const QString& address, qint64 rows, int repeats, const QRegularExpression& chosen);

// Another computer's change of the product list shown while the 500,000th record is current
// (sorted: by name, descending); what the heartbeat saw (livecases.cpp).
QString liveChangeCase(const QString& book, bool sorted);
