-- Dictionaries: 200,000 string keys written, then each read back twice.
local d = {}
for i = 0, 200000 - 1 do d["key" .. i] = i end
local sum = 0
for round = 1, 2 do
  for j = 0, 200000 - 1 do sum = sum + d["key" .. j] end
end
print(sum)
