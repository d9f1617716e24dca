-- The soak's paced study list: each connection waits `delay` ms (the script argument)
-- before each request, and answers whose envelope code is not 200 are counted.
local failures = 0
local pause = 0
local threads = {}

function setup(thread)
  table.insert(threads, thread)
end

function init(args)
  pause = tonumber(args[1]) or 0
end

function delay()
  return pause
end

function response(status, headers, body)
  if status ~= 200 or not string.find(body, '"code":200,', 1, true) then
    failures = failures + 1
  end
end

function done(summary, latency, requests)
  local total = 0
  for _, thread in ipairs(threads) do
    total = total + (thread:get("failures") or 0)
  end
  io.write(string.format("envelope failures: %d\n", total))
end
