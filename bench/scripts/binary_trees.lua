-- Binary trees: trees of two-element tables built bottom-up and walked, many short-lived trees
-- beside one long-lived tree (maximum depth 15, the stretch tree 16).
local function bottomUp(depth)
  if depth == 0 then return {} end
  depth = depth - 1
  return { bottomUp(depth), bottomUp(depth) }
end
local function check(tree)
  local left = tree[1]
  if left then return 1 + check(left) + check(tree[2]) end
  return 1
end
local minDepth = 4
local maxDepth = 15
local stretch = maxDepth + 1
print("stretch tree of depth " .. stretch .. ", check: " .. check(bottomUp(stretch)))
local longLived = bottomUp(maxDepth)
for depth = minDepth, maxDepth, 2 do
  local iterations = 1 << (maxDepth - depth + minDepth)
  local sum = 0
  for _ = 1, iterations do sum = sum + check(bottomUp(depth)) end
  print(iterations .. " trees of depth " .. depth .. ", check: " .. sum)
end
print("long lived tree of depth " .. maxDepth .. ", check: " .. check(longLived))
