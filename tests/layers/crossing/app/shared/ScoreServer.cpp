// The headless app serving scores itself. Its headless backend is its own to include.
#include "platform/headless/HeadlessHost.h"
#include "httplib.h"
#include <httplib.h>
#include <boost/beast/http.hpp>
#include <boost/asio.hpp>
