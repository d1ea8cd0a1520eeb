# String methods: a text built word by word, then walked character by character, each word cut
# out, changed in case, searched and compared. Python builds through a list of pieces (its
# linear way to append), where zor2 appends to the string in place.
words = ["alpha", "Beta", "gamma", "Delta", "epsilon", "Zeta", "eta", "Theta"]
text = "".join(words[i % 8] + " " for i in range(400000))
vowels = 0
capitals = 0
length = len(text)
for at in range(length):
    c = text[at]
    if c == "a" or c == "e" or c == "i" or c == "o" or c == "u":
        vowels += 1
    elif "A" <= c <= "Z":
        capitals += 1
upper = 0
found = 0
start = 0
space = text.find(" ")
while space >= 0:
    word = text[start:space]
    if word.upper() == word.lower().upper():
        upper += 1
    if word.lower().find("eta") >= 0:
        found += 1
    start = space + 1
    space = text.find(" ", start)
print("length: %d, vowels: %d, capitals: %d, words: %d, with eta: %d"
      % (length, vowels, capitals, upper, found))
