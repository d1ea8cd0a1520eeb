-- A loop calling math functions: 2 million rounds of sqrt, sin, floor and abs on reals.
local function run(n)
  local sum = 0.0
  for i = 0, n - 1 do
    local x = i * 0.001
    sum = sum + (math.sqrt(x) + math.sin(x) + math.floor(x) * 0.5 - math.abs(x - 1000.0))
  end
  return sum
end
print(string.format("%.6f", run(2000000)))
