-- Integer loop: sum of i * 3 % 7 for 20 million values.
local sum = 0
for i = 0, 20000000 - 1 do
  sum = sum + i * 3 % 7
end
print(sum)
