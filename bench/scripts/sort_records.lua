-- Sorting with a script comparator: 100,000 records (tables of a key and an id) ordered by key
-- through a comparison function, then checked in order.
local records = {}
for i = 0, 100000 - 1 do records[i + 1] = {key = (i * 7919) % 100003, id = i} end
table.sort(records, function(a, b) return a.key < b.key end)
local check = 0
for j = 1, 100000 do check = (check * 31 + records[j].id) % 1000000007 end
print(records[1].key .. ", " .. records[100000].key .. ", " .. check)
