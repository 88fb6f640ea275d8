-- What both kinds of load share: the players made for the run, each wrk thread's own random
-- sequence, and the figures handed back to run-load.sh ("@key value" lines after wrk's own
-- text; times in microseconds).
local common = {}

-- The players of the file PLAYERS names, one "id secret" a line.
function common.players()
    local path = os.getenv("PLAYERS")
    local list = {}
    for line in io.lines(path) do
        local id, secret = line:match("^(%x+) (%x+)$")
        if id then list[#list + 1] = { id = id, secret = secret } end
    end
    assert(#list > 0, "no players in " .. path)
    return list
end

local threads = 0
function common.setup(thread)
    threads = threads + 1
    thread:set("thread_number", threads)
end

function common.init()
    math.randomseed(os.time() * 1000 + (thread_number or 0))
end

function common.done(summary, latency)
    local e = summary.errors
    io.write(string.format("@requests %d\n", summary.requests))
    io.write(string.format("@seconds %.3f\n", summary.duration / 1e6))
    io.write(string.format("@non2xx %d\n", e.status))
    io.write(string.format("@socket_errors %d\n", e.connect + e.read + e.write + e.timeout))
    io.write(string.format("@p50_us %d\n", latency:percentile(50)))
    io.write(string.format("@p99_us %d\n", latency:percentile(99)))
end

return common
