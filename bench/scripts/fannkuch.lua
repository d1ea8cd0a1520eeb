-- Permutations in small arrays: for every permutation of n items, count the flips of its
-- leading run until the first item is 0 (index reads and writes in tight loops).
local function fannkuch(n)
  local perm, perm1, count = {}, {}, {}
  local maxFlips, checksum, permCount = 0, 0, 0
  for i = 1, n do
    perm1[i] = i - 1
    perm[i] = 0
    count[i] = 0
  end
  local r = n
  while true do
    while r ~= 1 do
      count[r] = r
      r = r - 1
    end
    for c = 1, n do perm[c] = perm1[c] end
    local flips = 0
    local k = perm[1]
    while k ~= 0 do
      local lo, hi = 1, k + 1
      while lo < hi do
        local t = perm[lo]
        perm[lo] = perm[hi]
        perm[hi] = t
        lo = lo + 1
        hi = hi - 1
      end
      flips = flips + 1
      k = perm[1]
    end
    if flips > maxFlips then maxFlips = flips end
    if permCount % 2 == 0 then checksum = checksum + flips else checksum = checksum - flips end
    while true do
      if r == n then return string.format("%d %d", checksum, maxFlips) end
      local first = perm1[1]
      for s = 1, r do perm1[s] = perm1[s + 1] end
      perm1[r + 1] = first
      count[r + 1] = count[r + 1] - 1
      if count[r + 1] > 0 then break end
      r = r + 1
    end
    permCount = permCount + 1
  end
end
print(fannkuch(9))
