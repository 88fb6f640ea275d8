-- Board reads: a random level's board as a random player asks for it (their place included).
package.path = os.getenv("LOAD_DIR") .. "/?.lua;" .. package.path
local common = require("common")
local players = common.players()
local levels = tonumber(os.getenv("LEVELS") or "20")

setup, init, done = common.setup, common.init, common.done

function request()
    local p = players[math.random(#players)]
    return wrk.format("GET", "/api/v1/levels/" .. math.random(levels) .. "/board?player=" .. p.id)
end
