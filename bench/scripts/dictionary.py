# Dictionaries: 200,000 string keys written, then each read back twice.
d = {}
for i in range(200000):
    d["key" + str(i)] = i
total = 0
for _ in range(2):
    for j in range(200000):
        total += d["key" + str(j)]
print(total)
