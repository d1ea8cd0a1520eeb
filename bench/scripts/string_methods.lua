-- String methods: a text built word by word, then walked character by character with
-- `sub`, each word cut out, changed in case, searched and compared. Lua builds through a table
-- of pieces (its linear way to append), where zor2 appends to the string in place.
local words = { "alpha", "Beta", "gamma", "Delta", "epsilon", "Zeta", "eta", "Theta" }
local parts = {}
for i = 0, 400000 - 1 do parts[#parts + 1] = words[i % 8 + 1] .. " " end
local text = table.concat(parts)
local vowels = 0
local capitals = 0
local length = #text
for at = 1, length do
  local c = string.sub(text, at, at)
  if c == "a" or c == "e" or c == "i" or c == "o" or c == "u" then vowels = vowels + 1
  elseif c >= "A" and c <= "Z" then capitals = capitals + 1 end
end
local upper = 0
local found = 0
local from = 1
local space = string.find(text, " ", 1, true)
while space do
  local word = string.sub(text, from, space - 1)
  if string.upper(word) == string.upper(string.lower(word)) then upper = upper + 1 end
  if string.find(string.lower(word), "eta", 1, true) then found = found + 1 end
  from = space + 1
  space = string.find(text, " ", from, true)
end
print("length: " .. length .. ", vowels: " .. vowels .. ", capitals: " .. capitals ..
      ", words: " .. upper .. ", with eta: " .. found)
