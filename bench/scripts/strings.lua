-- String building: 300,000 formatted pieces appended to one string, then the string searched
-- piece by piece and each piece's number cut out again. Lua builds through a table of pieces
-- (its linear way to append), where zor2 appends to the string in place.
local parts = {}
for i = 0, 300000 - 1 do
  parts[#parts + 1] = string.format("%d:%s;", i, string.upper("item"))
end
local s = table.concat(parts)
local count = 0
local sum = 0
local from = 1
local at = string.find(s, ";", 1, true)
while at do
  local colon = string.find(s, ":", from, true)
  sum = sum + tonumber(string.sub(s, from, colon - 1))
  count = count + 1
  from = at + 1
  at = string.find(s, ";", from, true)
end
print(#s .. ", " .. count .. ", " .. sum)
