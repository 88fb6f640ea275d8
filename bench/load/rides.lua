-- Ride submissions: the recorded winning ride of a random level (tests/replays/levelN.fwr),
-- sent as a random player. A file a player sent before is ridden again all the same and
-- answered 200.
package.path = os.getenv("LOAD_DIR") .. "/?.lua;" .. package.path
local common = require("common")
local players = common.players()

local files = {}
for level = 1, tonumber(os.getenv("LEVELS") or "20") do
    local f = assert(io.open(os.getenv("REPLAYS") .. "/level" .. level .. ".fwr", "rb"))
    files[#files + 1] = f:read("*a")
    f:close()
end

setup, init, done = common.setup, common.init, common.done

function request()
    local p = players[math.random(#players)]
    local headers = {
        ["Authorization"] = "Bearer " .. p.id .. "." .. p.secret,
        ["Content-Type"] = "application/octet-stream",
    }
    return wrk.format("POST", "/api/v1/rides", headers, files[math.random(#files)])
end
