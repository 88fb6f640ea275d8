#!/usr/bin/env bash
# Builds the page if needed and serves it with the house promotion feed on this machine, for a
# browser to play: http://127.0.0.1:PORT/. Ctrl-C stops the server.
#   --all          serve on every interface, so a phone on the same network can play (the
#                  addresses to open are printed); without it only this machine can reach it
#   --port N       the port (default: a free one)
#   --no-build     serve build-web/web/ as it is
# The page itself is static files (build-web/web/): any web host can serve them; the feed
# (assets/promo/reclm, with {{BASE}} replaced by the site's address, and assets/promo/pictures)
# goes beside them as reclm/ and pictures/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_WEB_BUILD:-$here/build-web}"
bind=127.0.0.1
port=0
do_build=1
while (($#)); do
  case "$1" in
    --all) bind=0.0.0.0 ;;
    --port) port="${2:?--port takes a number}"; shift ;;
    --no-build) do_build=0 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "play-web.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if ((do_build)); then
  "$here/scripts/build-web.sh"
fi
[ -f "$build/web/index.html" ] || { echo "play-web.sh: no page in $build/web (run scripts/build-web.sh)" >&2; exit 1; }

exec python3 - "$build/web" "$here/assets/promo" "$bind" "$port" <<'PY'
import http.server, socket, socketserver, sys, os

page, promo, bind, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def translate_path(self, path):
        path = path.split("?", 1)[0].split("#", 1)[0]
        for prefix in ("/reclm/", "/pictures/"):
            if path.startswith(prefix):
                rest = os.path.normpath(path[len(prefix):]).lstrip("/")
                if rest.startswith(".."):
                    return os.path.join(page, "missing")
                return os.path.join(promo, prefix.strip("/"), rest)
        return super().translate_path(path)

    def do_GET(self):
        # The feed names its pictures by the address the browser used to reach this server.
        if self.path.split("?", 1)[0].startswith("/reclm/") and self.path.split("?", 1)[0].endswith(".xml"):
            file = self.translate_path(self.path)
            try:
                with open(file, "rb") as f:
                    body = f.read()
            except OSError:
                self.send_error(404)
                return
            base = "http://" + (self.headers.get("Host") or "127.0.0.1")
            body = body.replace(b"{{BASE}}", base.encode())
            self.send_response(200)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=page, **kwargs)

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

with Server((bind, port), Handler) as server:
    actual = server.server_address[1]
    print(f"play-web.sh: Frostwheel at http://127.0.0.1:{actual}/ (Ctrl-C stops)", flush=True)
    if bind == "0.0.0.0":
        try:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.connect(("192.0.2.1", 9))  # no packet is sent: this only picks the outgoing interface
            print(f"play-web.sh: on this network: http://{s.getsockname()[0]}:{actual}/", flush=True)
            s.close()
        except OSError:
            pass
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        print("\nplay-web.sh: stopped", flush=True)
PY
