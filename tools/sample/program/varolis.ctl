[Settings]
Path=sample/books
