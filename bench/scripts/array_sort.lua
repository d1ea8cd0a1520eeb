-- Arrays: fill 300,000 pseudo-random integers by index, sort them, read them back by index.
local a = {}
local x = 12345
for i = 1, 300000 do
  x = (x * 1103515245 + 12345) % 2147483648
  a[i] = x
end
table.sort(a)
local check = 0
for j = 1, 300000 do check = check + a[j] % 7 end
print(a[1] .. ", " .. a[300000] .. ", " .. check)
