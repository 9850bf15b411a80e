"""The harness of the end-to-end tests: the Wine session, reading the screen and what every case shares."""
