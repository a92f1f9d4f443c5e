#pragma once

#include "fixture.h"
#include "testbook.h"

#include <QObject>
#include <QStringList>

// Rows of the table balance, each given as "Date|Descriptions|F*|Debit|Credit|Balance".
void insertBalanceRows(const WorkFolder& work, const QStringList& rows);
// One field of every row in rowid order; NULL reads as the empty text.
QStringList balanceField(const WorkFolder& work, const QString& field);
// Writes as another program could with the table's checks switched off (a word in Debit).
void writeUnchecked(const WorkFolder& work, const QString& statement, const QStringList& values = {});

// The same on a book of either back end; on a server the checks are dropped from the table.
void insertBalanceRows(const TestBook& book, const QStringList& rows);
QStringList balanceField(const TestBook& book, const QString& field);
void writeUnchecked(const TestBook& book, const QString& statement);

// The test classes of this program; main.cpp runs them in turn.
QObject* newGenerationTest();
QObject* newWindowTest();
QObject* newSheetTest();
