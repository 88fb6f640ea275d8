// A plain platform layer that keeps its scores in a database.
#include <sqlite3.h>
#include <pqxx/pqxx>
#include <libpq-fe.h>
