#pragma once

#include <libpq-fe.h>

// libpq, loaded when the first book on a server is opened rather than at start: a user of a file
// does not pay for loading it and the libraries it brings (TLS, Kerberos, LDAP: some ten
// milliseconds at every start). Call its functions through this namespace (pq::PQexecParams);
// a function not listed here is added to the list.
namespace pq {

#define VORN_LIBPQ_FUNCTIONS(X)                                                                              \
    X(PQcancel)                                                                                              \
    X(PQclear)                                                                                               \
    X(PQcmdTuples)                                                                                           \
    X(PQconnectdbParams)                                                                                     \
    X(PQconnectionNeedsPassword)                                                                             \
    X(PQconninfoFree)                                                                                        \
    X(PQconninfoParse)                                                                                       \
    X(PQconsumeInput)                                                                                        \
    X(PQerrorMessage)                                                                                        \
    X(PQfinish)                                                                                              \
    X(PQfname)                                                                                               \
    X(PQfreeCancel)                                                                                          \
    X(PQfreemem)                                                                                             \
    X(PQgetCancel)                                                                                           \
    X(PQgetResult)                                                                                           \
    X(PQgetisnull)                                                                                           \
    X(PQgetlength)                                                                                           \
    X(PQgetvalue)                                                                                            \
    X(PQisBusy)                                                                                              \
    X(PQmakeEmptyPGresult)                                                                                   \
    X(PQnfields)                                                                                             \
    X(PQnotifies)                                                                                            \
    X(PQntuples)                                                                                             \
    X(PQreset)                                                                                               \
    X(PQresultErrorField)                                                                                    \
    X(PQresultErrorMessage)                                                                                  \
    X(PQresultStatus)                                                                                        \
    X(PQsendQueryParams)                                                                                     \
    X(PQserverVersion)                                                                                       \
    X(PQsetClientEncoding)                                                                                   \
    X(PQsetNoticeProcessor)                                                                                  \
    X(PQsocket)                                                                                              \
    X(PQstatus)                                                                                              \
    X(PQtransactionStatus)

#define VORN_LIBPQ_DECLARE(name) extern decltype(&::name) name;
VORN_LIBPQ_FUNCTIONS(VORN_LIBPQ_DECLARE)
#undef VORN_LIBPQ_DECLARE

// Loads libpq and every function above, once; later calls return at once. Throws a DataError
// (ErrNoClientLibrary) when it is not installed or lacks one of them.
void load();

} // namespace pq
